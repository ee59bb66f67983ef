// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePage.h"

#include <windows.h>

namespace platform {

bool EightBitTextIsUtf8() {
    return GetACP() == CP_UTF8;
}

}  // namespace platform
