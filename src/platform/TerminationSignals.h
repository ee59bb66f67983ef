// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace platform {

// Turns the requests to end the program (kill, Ctrl+C, the end of the session) into a call
// of onSignal on the event loop, so the program ends the ordinary way and saves everything.
// Once per process, after the application object exists.
void WatchTerminationSignals(std::function<void()> onSignal);

}  // namespace platform
