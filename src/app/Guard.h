#pragma once

#include <QString>

#include <functional>

class QWidget;

// Message boxes of the program. Tests install a hook that records them instead of
// showing a modal box that nobody would close.
enum class MessageBoxKind { Information, Error };

using MessageBoxHook = std::function<void(MessageBoxKind kind, const QString& text)>;

// Shows a standard message box (or hands it to the hook when one is installed).
void ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text);

// Installs a hook; an empty function restores the real message boxes.
void SetMessageBoxHookForTesting(MessageBoxHook hook);

// The one guard every handler runs in: an exception ends the handler, its text is shown
// in an error message box and the program runs on. Returns false when the handler threw.
bool RunGuarded(QWidget* parent, const std::function<void()>& handler);
