// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows session always has its desktop: there is no display to be missing.
#include "platform/Display.h"

namespace platform {

std::string DisplayProblem() {
    return {};
}

}  // namespace platform
