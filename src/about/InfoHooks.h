#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

// How the about dialog and its update check talk to the user and the desktop. Tests
// replace these; an empty member keeps the real message box, save dialog or desktop URL
// handler.
enum class MessageKind { Error, Confirmation, Information };
struct SaveDialogRequest {
    QString Filter;         // as a QFileDialog name filter
    QString DefaultSuffix;  // without dot
    QString Folder;
    QString FileName;  // full path
};
struct InfoPrompts {
    // Texts arrive exactly as composed, "\r" for a line break. Returns true for Yes or OK.
    std::function<bool(MessageKind kind, const QString& text)> Message;
    // The chosen path, or an empty text when the user cancels.
    std::function<QString(const SaveDialogRequest& request)> SaveFileName;
    std::function<bool(const QUrl& url)> OpenUrl;
};
void SetInfoPromptsForTesting(InfoPrompts prompts);

// Each goes through the matching prompt when a test set one.
bool ShowInfoMessage(QWidget* parent, MessageKind kind, const QString& text);
QString AskInfoSaveFileName(QWidget* parent, const SaveDialogRequest& request);
bool OpenInfoUrl(const QUrl& url);

// The program file the dialog describes; by default the running program.
QString InfoProgramFile();
void SetProgramFileForTesting(std::optional<QString> path);
