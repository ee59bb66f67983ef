// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "carousel/Failure.h"
#include "widgets/Dialogs.h"

class QWidget;

// Shows a message box through the dialogs in use. While an error box is open, later errors
// go to stderr and to the desktop's notifications instead of a box on top of it.
void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& text);

// One line on stderr, marked with the program's name.
void WriteToStderr(const QString& text);

// For errors on the way out, when no box can wait for the user any more: the text goes to
// stderr and to the desktop's notification service.
void ReportWithoutBox(const QString& text);

// Closes the modal boxes and dialogs that are open, so their event loops end.
void CloseModalWidgets();

// The one guard every handler runs in: an exception ends the handler, its text is shown
// in an error message box and the program runs on. Returns false when the handler threw;
// beforeBox then runs before the box, which waits for the user.
bool RunGuarded(QWidget* parent, const std::function<void()>& handler,
                const std::function<void()>& beforeBox = {});
