// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrayHost.h"

namespace platform {

// The Windows notification area reports double-clicks.
bool TrayReportsOnlySingleClicks() {
    return false;
}

}  // namespace platform
