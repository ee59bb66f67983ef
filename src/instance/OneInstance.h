#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// Only one copy runs per program file. A copy started while another copy of the same
// program file runs hands that copy its command line and ends when the copy refuses.

inline constexpr std::uint32_t ReplyAllow = 0xDA860080u;
inline constexpr std::uint32_t ReplyRefuse = 0xDA860081u;

// How long a new copy waits for the socket of the copy that holds the lock to take its
// connection, and for the running copy's answer. When no answer comes in time the new copy
// ends with exit code 0: a live copy of the same program file holds the lock.
inline constexpr std::chrono::milliseconds ListenWait{2000};
inline constexpr std::chrono::milliseconds ReplyWait{5000};

// Called by the running copy for each hand-over: (process id of the new copy, its command
// line, allow). Empty until the component layer's start-up step (InstanceCheckStartup).
using TNewInstanceHook =
    std::function<void(std::uint32_t processId, const QString& commandLine, bool& allow)>;
extern TNewInstanceHook NewInstanceHook;

// "OneInstUtilWnd:" followed by the running program file's full path.
QString UtilWindowClassName();

// Start-up step, before any window and before the QApplication exists: finds a running
// copy of the same program file and hands over this process's command line; ends the
// process with exit code 0 when that copy refuses, or when a copy holds the lock but
// gives no answer (no socket yet, flooded, frozen, closed without answer). Otherwise this
// copy becomes the running copy and answers hand-overs once the Qt event loop runs.
void OneInstanceStartup();

// Why OneInstanceStartup could not check for a running copy (no usable folder for the
// lock and the socket); empty when it could. The program must not run on unchecked.
QString OneInstanceFailure();

// Shut-down step: stops answering and removes the own socket. Runs at normal process
// exit too, so calling it is optional.
void OneInstanceShutdown();

// The running copy's answer to one hand-over: ReplyAllow when the hook allows the new
// copy, else ReplyRefuse (also without a hook). An exception from the hook propagates.
std::uint32_t UtilWindowProc(std::uint32_t processId, const std::u16string& commandLine);
