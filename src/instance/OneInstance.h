// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// Only one copy runs per program file. A copy started while another copy of the same
// program file runs hands that copy its command line and ends when the copy refuses.

// The running copy's first reply to a hand-over.
inline constexpr std::uint32_t ReplyAllow = 0xDA860080u;
inline constexpr std::uint32_t ReplyRefuse = 0xDA860081u;
// Refused, and the commands the new copy brought are being carried out: a second reply
// on the same connection tells their outcome.
inline constexpr std::uint32_t ReplyRefuseOutcomeFollows = 0xDA860082u;

// The second reply. Done after a quit means: saved and ended.
inline constexpr std::uint32_t OutcomeDone = 0xDA860090u;
// Not carried out: the running copy is ending or closing already.
inline constexpr std::uint32_t OutcomeRefused = 0xDA860091u;
// A command failed; the running copy shows why in a box and runs on.
inline constexpr std::uint32_t OutcomeFailed = 0xDA860092u;
// The quit's save failed; the running copy shows why in a box and runs on.
inline constexpr std::uint32_t OutcomeSaveFailed = 0xDA860093u;

// How long a new copy waits for the socket of the copy that holds the lock to take its
// connection, for the running copy's first reply, and for the outcome of its commands
// (a change decodes a picture, which may take long on a slow machine).
inline constexpr std::chrono::milliseconds ListenWait{2000};
inline constexpr std::chrono::milliseconds ReplyWait{5000};
inline constexpr std::chrono::milliseconds OutcomeWait{20000};

// The second reply of the hand-over being answered. A handler that carries out the new
// copy's commands takes it and sends their outcome once, after the handler returned.
class OutcomeReply {
  public:
    using Send = std::function<void(std::uint32_t outcome)>;
    OutcomeReply() = default;
    // send empty: nobody receives the outcome.
    explicit OutcomeReply(Send send) : send_(std::move(send)) {}
    // The taken reply is never empty.
    Send Take() {
        taken_ = true;
        return send_ ? send_ : [](std::uint32_t) {};
    }
    bool Taken() const { return taken_; }

  private:
    Send send_;
    bool taken_ = false;
};

// Called by the running copy for each hand-over: (process id of the new copy, its command
// line, allow, the second reply). Empty until the component layer's start-up step
// (InstanceCheckStartup).
using TNewInstanceHook = std::function<void(std::uint32_t processId, const QString& commandLine,
                                            bool& allow, OutcomeReply& outcome)>;
extern TNewInstanceHook NewInstanceHook;

// "OneInstUtilWnd:" followed by the running program file's full path.
QString UtilWindowClassName();

// How the start-up step ended for this copy.
struct HandOverResult {
    enum Kind {
        Runs,        // no other copy runs: this copy answers hand-overs from now on
        Unchecked,   // no check was possible (OneInstanceFailure says why)
        LetThrough,  // the running copy lets this copy run beside it
        Refused,     // the running copy refused this copy and promised no outcome
        // A live copy holds the lock but gave no answer in time (no socket yet, flooded,
        // frozen), closed without one, or without the outcome it promised.
        NoAnswer,
        Reported  // refused; outcome holds the second reply
    };
    Kind kind = Runs;
    std::uint32_t outcome = 0;
};

// Start-up step, before any window and before the QApplication exists: finds a running
// copy of the same program file and hands over this process's command line, waiting for
// the outcome when the running copy promises one. Unless the result is Runs or
// LetThrough, this copy must end: it must not run beside a live copy that holds the lock
// and write the same settings file. With Runs this copy answers hand-overs once the Qt
// event loop runs.
HandOverResult OneInstanceStartup();

// Why OneInstanceStartup could not check for a running copy (no usable folder for the
// lock and the socket); empty when it could. The program must not run on unchecked.
QString OneInstanceFailure();

// Shut-down step: stops answering and removes the own socket. Runs at normal process
// exit too, so calling it is optional.
void OneInstanceShutdown();

// The running copy's first reply to one hand-over: ReplyAllow when the hook allows the new
// copy, else ReplyRefuseOutcomeFollows when the hook took the outcome reply, else
// ReplyRefuse (also without a hook). An exception from the hook propagates.
std::uint32_t UtilWindowProc(std::uint32_t processId, const std::u16string& commandLine,
                             OutcomeReply::Send later = {});
