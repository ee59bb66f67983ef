// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrayHost.h"

namespace platform {

// The Windows notification area reports double-clicks.
bool TrayReportsOnlySingleClicks() {
    return false;
}

// The taskbar's notification area is always there; when Explorer restarts, Qt adds the icon
// again on its own.
std::unique_ptr<TrayHostWatch> WatchForTrayHosts(std::function<void()>) {
    return std::make_unique<TrayHostWatch>();
}

}  // namespace platform
