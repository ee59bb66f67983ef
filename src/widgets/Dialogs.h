// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QUrl;
class QWidget;

// Confirmation asks Yes or No; the others have only OK.
enum class MessageKind { Error, Confirmation, Information };

struct SaveDialogRequest {
    QString filter;         // as a QFileDialog name filter
    QString defaultSuffix;  // without dot
    QString folder;
    QString fileName;  // full path
};

// Every box and dialog the program asks the user through, and the desktop's URL handler:
// tests replace the whole set in one place instead of answering modal windows nobody
// would close.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Texts may break lines with "\r". Returns true for Yes or OK.
    virtual bool Message(QWidget* parent, MessageKind kind, const QString& text);
    // The chosen colour, or nothing when the user cancels.
    virtual std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial);
    // The chosen folder, or an empty text when the user cancels.
    virtual QString ChooseFolder(QWidget* parent, const QString& start);
    // The chosen path, or an empty text when the user cancels.
    virtual QString SaveFileName(QWidget* parent, const SaveDialogRequest& request);
    // False when the desktop found no handler for the URL.
    virtual bool OpenUrl(const QUrl& url);
};

// The dialogs in use: the real ones unless a test installed others.
Dialogs& CurrentDialogs();
// Null restores the real dialogs. The caller keeps the object alive while it is installed.
void SetDialogsForTesting(Dialogs* dialogs);
