#include "widgets/FolderPathEdit.h"

#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString AskForFolder(QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
}

QCompleter* MakeFolderCompleter(QObject* parent) {
    auto* model = new QFileSystemModel(parent);
    model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    model->setRootPath(QString());
    auto* completer = new QCompleter(model, parent);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    return completer;
}

}  // namespace

FolderPathEdit::FolderPathEdit(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      chooser_(AskForFolder) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    button_->setFocusPolicy(Qt::NoFocus);
    edit_->setCompleter(MakeFolderCompleter(this));
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, &FolderPathEdit::pathChanged);
    connect(button_, &QToolButton::clicked, this, &FolderPathEdit::browse);
}

QString FolderPathEdit::path() const {
    return edit_->text();
}

void FolderPathEdit::setPath(const QString& path) {
    edit_->setText(path);
}

void FolderPathEdit::setFolderChooser(FolderChooser chooser) {
    chooser_ = std::move(chooser);
}

void FolderPathEdit::browse() {
    const QString chosen = chooser_(this, path());
    if (!chosen.isEmpty()) setPath(chosen);
}
