// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instance/OneInstance.h"
#include "scan/StringList.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class QWindow;

// Raised when a second TInstanceCheck is created in one process.
class ECreateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TInstanceCheck;

// Params is valid only during the call; Allow comes in as false. A handler that carries out
// the new copy's commands takes Outcome to tell it how they went.
using TOnNewInstance = std::function<void(TInstanceCheck* Sender, std::uint32_t ProcessId,
                                          StringList& Params, bool& Allow, OutcomeReply& Outcome)>;

// The component that decides about a new copy of the program. At most one exists per
// process; hand-overs reach it through DispatchNewInstance.
class TInstanceCheck : public QObject {
    Q_OBJECT
  public:
    // Throws ECreateError ("Es kann nur ein einziges TInstanceCheck-Objekt erstellt
    // werden") when one exists already.
    explicit TInstanceCheck(QObject* owner = nullptr);
    ~TInstanceCheck() override;

    TOnNewInstance OnNewInstance;

    // The application's main window, brought to the front when a new copy is refused.
    // Unset or returning null: the first visible top-level window, if any.
    std::function<QWindow*()> MainWindow;

    // Off: a refused new copy leaves the application's windows as they are, and the
    // handler decides itself what comes to the front.
    bool BringToFrontWhenRefused = true;

    void HandleNewInstance(std::uint32_t ProcessId, const QString& CommandLine, bool& Allow,
                           OutcomeReply& Outcome);
};

// Component layer start-up step: NewInstanceHook := DispatchNewInstance.
void InstanceCheckStartup();

// Lets the new copy run when no component exists, else asks the component.
void DispatchNewInstance(std::uint32_t ProcessId, const QString& CommandLine, bool& Allow,
                         OutcomeReply& Outcome);

// Appends the arguments of a command line as the MSVC runtime reads one, the program's name
// by the same rules as the rest: blanks and tabs outside double quotes separate, the quotes
// go; 2n backslashes before a quote give n and the quote opens or closes, 2n+1 give
// n and a literal quote; other backslashes are literal. platform::JoinCommandLine writes
// lines that split back into exactly its arguments.
void SplitCommandLine(const QString& text, StringList& list);

// Restores a minimised window, raises and activates it; true when it is active afterwards.
bool ForceForegroundWindow(QWindow* window);
