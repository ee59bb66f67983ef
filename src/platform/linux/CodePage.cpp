// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePage.h"

namespace platform {

bool EightBitTextIsUtf8() {
    return true;
}

}  // namespace platform
