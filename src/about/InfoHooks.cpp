/*
 * Routes the about dialog's messages, save prompt and URL opening either to test replacements held
 * in function-local statics or to the real Qt message box, file dialog and desktop handler. Each
 * public function checks its replacement first, so a test sets the prompts once before the dialog
 * runs and every later call follows them. An empty std::function member falls through to Qt.
 */
#include "about/InfoHooks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

InfoPrompts& Prompts() {
    // A function-local static is built on first use, so a call made during static initialisation
    // still finds it ready.
    static InfoPrompts prompts;
    return prompts;
}

std::optional<QString>& ProgramFileOverride() {
    static std::optional<QString> path;
    return path;
}

}  // namespace

void SetInfoPromptsForTesting(InfoPrompts prompts) {
    Prompts() = std::move(prompts);
}

bool ShowInfoMessage(QWidget* parent, MessageKind kind, const QString& text) {
    if (Prompts().Message) return Prompts().Message(kind, text);
    QMessageBox box(parent);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    // The composed texts use "\r" for line breaks; turning each into "\n" makes the box show them
    // as real line breaks.
    box.setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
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
            // Only Yes counts as true; No or closing the box gives false.
            return box.exec() == QMessageBox::Yes;
    }
    // Error and Information share this single OK button; true means the user pressed it.
    box.setStandardButtons(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

QString AskInfoSaveFileName(QWidget* parent, const SaveDialogRequest& request) {
    if (Prompts().SaveFileName) return Prompts().SaveFileName(request);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name typed is not always the name written: the caller asks about that one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.Filter);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setDirectory(request.Folder);
    dialog.selectFile(request.FileName);
    // Cancel, or an accept with no file chosen, yields an empty text, which callers read as a
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

bool OpenInfoUrl(const QUrl& url) {
    if (Prompts().OpenUrl) return Prompts().OpenUrl(url);
    return QDesktopServices::openUrl(url);
}

QString InfoProgramFile() {
    // Falls back to the running program's path when no test path is set.
    return ProgramFileOverride().value_or(QCoreApplication::applicationFilePath());
}

void SetProgramFileForTesting(std::optional<QString> path) {
    ProgramFileOverride() = std::move(path);
}
