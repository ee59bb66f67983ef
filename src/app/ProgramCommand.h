// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "instance/OneInstance.h"

class QObject;

// What a start of the program asks for besides starting. A running copy carries out
// all but Help and Version for a second start; those are answered at once.
enum class ProgramCommand { Next, Show, Quit, Help, Version, Previous, Pause, Resume };

// The commands among a start's arguments (program path excluded), in their order:
// "-next" or "--next", letters in any case, and so on. Any other argument is none.
QList<ProgramCommand> ProgramCommands(const QStringList& arguments);

// What the running program does for the commands of a start.
struct CommandActions {
    // The program is ending: every command is refused.
    std::function<bool()> Ending;
    // Runs an action inside the program's guard: false when it failed, after beforeBox ran
    // and the failure's box was shown.
    std::function<bool(const std::function<void()>& action, const std::function<void()>& beforeBox)>
        Guarded;
    std::function<void()> Next;
    std::function<bool()> Previous;  // false: there is no earlier picture
    std::function<void(bool paused)> SetPaused;
    std::function<void()> Show;
    // Ends the program as its own menu does; tells report the outcome of the end.
    std::function<void(OutcomeReply::Send report)> Quit;
};

// Carries out Next, Previous, Pause, Resume, Show and Quit, in order, once the event loop
// runs, unless context is gone by then: after a start or after the answer to a second
// start's hand-over, which thus never waits for them. report, when given, gets the outcome
// once: Refused while the program ends; Failed before a failure's box opens; else, when
// the commands are done, Done, or Refused when Previous found no earlier picture. Quit ends
// the list and hands report to its action.
void RunCommands(QObject* context, const QList<ProgramCommand>& commands, CommandActions actions,
                 OutcomeReply::Send report = {});

// Tells a second start its outcome, once: report is empty afterwards.
void TellOutcome(OutcomeReply::Send& report, std::uint32_t outcome);

// The exit statuses "--help" lists.
enum ExitStatus : int {
    ExitSuccess = 0,
    // The program could not check for a running copy, or ended without saving everything.
    ExitFailure = 1,
    ExitNotRunning = 2,  // "-quit": no copy runs
    ExitNoAnswer = 3,    // the running copy did not answer in time
    // The running copy did not carry out the command ("-previous": no earlier picture).
    ExitRefused = 4,
    ExitFailed = 5,         // the command failed in the running copy ("-quit": the save)
    ExitUnknownSwitch = 6,  // an argument starts with "-" and is none of the switches
};

// The arguments that start with "-" and are none of the program's switches (its commands,
// "-reg" and "-auto") nor one of Qt's own options. Arguments without a dash have no meaning
// and are never unknown.
QStringList UnknownSwitches(const QStringList& arguments);

// What stderr says about them: each one named, then the commands the program knows.
QString UnknownSwitchesText(const QStringList& unknown);

// How a start ends that does not become the running copy, or "-quit" when none runs:
// the exit status and, unless it is ExitSuccess, the text for stderr.
struct StartEnding {
    int status = ExitSuccess;
    QString message;
};

// Nothing when this start runs as the program.
std::optional<StartEnding> EndingOfStart(const HandOverResult& handOver,
                                         const QList<ProgramCommand>& commands);

// What "--help" prints.
QString UsageText();

// What "--version" prints: the program's name and its compiled file version.
QString VersionLine();
