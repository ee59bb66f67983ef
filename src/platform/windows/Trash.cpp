// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Trash.h"

namespace platform {

// Every volume's recycle bin is the shell's to make.
std::string HomeTrashProblem() {
    return {};
}

}  // namespace platform
