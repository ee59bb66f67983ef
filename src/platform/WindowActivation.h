// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace platform {

// Asks the window manager to restore, raise and activate a top-level window of this
// process, the way a task bar does (window managers grant such requests, where they
// refuse an application's own). nativeWindowId is QWindow::winId(). False when the
// window system offers no such request.
bool ActivateWindow(std::uintptr_t nativeWindowId);

}  // namespace platform
