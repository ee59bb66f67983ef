#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

enum class MessageBoxKind { Information, Error };

// Every box and dialog the program asks the user through: message boxes, the colour
// dialog and the folder dialog. Tests replace the whole set in one place instead of
// answering modal windows nobody would close.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void ShowMessage(QWidget* parent, MessageBoxKind kind, const QString& text);
    // The chosen colour, or nothing when the user cancels.
    virtual std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial);
    // The chosen folder, or an empty text when the user cancels.
    virtual QString ChooseFolder(QWidget* parent, const QString& start);
};

// The dialogs in use: the real ones unless a test installed others.
Dialogs& CurrentDialogs();
// Null restores the real dialogs. The caller keeps the object alive while it is installed.
void SetDialogsForTesting(Dialogs* dialogs);
