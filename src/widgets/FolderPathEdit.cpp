// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderPathEdit.h"

#include "widgets/Dialogs.h"

#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Completes folder names only. The completer does not ask the model to list a
// folder, so the folder being typed in is requested on every edit; the model lists
// it in the background and the completion follows with the next keystroke.
void AddFolderCompletion(QLineEdit* edit) {
    auto* model = new QFileSystemModel(edit);
    model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    model->setRootPath(QString());
    auto* completer = new QCompleter(model, edit);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    edit->setCompleter(completer);
    QObject::connect(edit, &QLineEdit::textEdited, model,
                     [model](const QString& text) { model->index(QFileInfo(text).path()); });
}

}  // namespace

FolderPathEdit::FolderPathEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    button_->setAccessibleName(tr("Verzeichnis auswählen"));
    button_->setToolTip(button_->accessibleName());
    button_->setFocusPolicy(Qt::StrongFocus);
    // The completion's file-system model starts a thread and lists the root folder: it
    // is made when the user first comes to type, not with the window.
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit pathChanged(path()); });
    connect(button_, &QToolButton::clicked, this, &FolderPathEdit::Browse);
}

QString FolderPathEdit::path() const {
    return QDir::fromNativeSeparators(edit_->text());
}

void FolderPathEdit::setPath(const QString& path) {
    edit_->setText(QDir::toNativeSeparators(path));
}

bool FolderPathEdit::eventFilter(QObject* watched, QEvent* event) {
    const bool typingMayStart = event->type() == QEvent::FocusIn ||
                                event->type() == QEvent::KeyPress ||
                                event->type() == QEvent::InputMethod;
    if (watched == edit_ && typingMayStart) {
        edit_->removeEventFilter(this);
        AddFolderCompletion(edit_);
    }
    return QWidget::eventFilter(watched, event);
}

void FolderPathEdit::Browse() {
    const QString chosen = CurrentDialogs().ChooseFolder(this, path());
    if (!chosen.isEmpty()) setPath(chosen);
}
