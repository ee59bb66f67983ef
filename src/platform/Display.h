// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Why the program could not show anything on this session, as a sentence for standard
// error naming the display; empty when a display can be reached (or a platform without
// one, such as "offscreen", was chosen). Asked before the toolkit starts, which would
// otherwise abort.
std::string DisplayProblem();

}  // namespace platform
