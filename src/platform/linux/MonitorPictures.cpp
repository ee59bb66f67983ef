// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MonitorPictures.h"

namespace platform {

bool OffersPicturePerMonitor() {
    return true;
}

}  // namespace platform
