// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace {

// Holds the test replacement in a function-local static, so it is initialised on first use
// whatever the order of start-up.
Dialogs*& Installed() {
    static Dialogs* installed = nullptr;
    return installed;
}

}  // namespace

bool Dialogs::Message(QWidget* parent, MessageKind kind, const QString& text) {
    QMessageBox box(parent);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    // Texts composed with "\r" for a line break show it as one.
    box.setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Confirmation returns directly with its Yes and No buttons; the other kinds leave the switch
    // for a lone OK button.
    switch (kind) {
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QColor> Dialogs::ChooseColour(QWidget* parent, const QColor& initial) {
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(QCoreApplication::translate("Dialogs", "Hintergrundfarbe wählen"));
    // Cancelling or closing the dialog gives nullopt; otherwise the colour the dialog reports is
    // returned.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

// The empty text for a cancel comes from getExistingDirectory itself.
QString Dialogs::ChooseFolder(QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(
        parent, QCoreApplication::translate("Dialogs", "Verzeichnis mit den Bildern wählen"),
        start);
}

QString Dialogs::SaveFileName(QWidget* parent, const SaveDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name typed is not always the name written: the caller asks about that one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setDirectory(request.folder);
    dialog.selectFile(request.fileName);
    // An accepted dialog that lists no file counts as a cancel, so constFirst below never meets an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

bool Dialogs::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

Dialogs& CurrentDialogs() {
    // The real dialogs live for the whole program; an installed test object is used instead while
    // the pointer is set.
    static Dialogs real;
    return Installed() ? *Installed() : real;
}

void SetDialogsForTesting(Dialogs* dialogs) {
    Installed() = dialogs;
}
