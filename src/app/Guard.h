#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Message boxes of the program. Tests install a hook that records them instead of
// showing a modal box that nobody would close.
enum class MessageBoxKind { Information, Error };

using MessageBoxHook = std::function<void(MessageBoxKind kind, const QString& text)>;

// Shows a standard message box (or hands it to the hook when one is installed). While an
// error box is open, later errors go to stderr instead of a box on top of it.
void ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text);

// Installs a hook; an empty function restores the real message boxes.
void SetMessageBoxHookForTesting(MessageBoxHook hook);

// Runs the work and returns the text of the error it ended with, if any.
std::optional<QString> FailureOf(const std::function<void()>& work);

// For errors on the way out, when no box can wait for the user any more: the text goes to
// stderr and to the desktop's notification service.
void ReportWithoutBox(const QString& text);

// Closes the modal boxes and dialogs that are open, so their event loops end.
void CloseModalWidgets();

// The one guard every handler runs in: an exception ends the handler, its text is shown
// in an error message box and the program runs on. Returns false when the handler threw.
bool RunGuarded(QWidget* parent, const std::function<void()>& handler);
