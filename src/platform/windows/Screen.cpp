// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "platform/MeasuredScreen.h"

namespace platform::detail {

// The primary monitor starts at (0, 0) of the virtual screen.
ScreenArea MeasuredPrimaryScreenArea() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace platform::detail
