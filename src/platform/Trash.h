// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Makes the user's own trash folder where the desktop keeps one that a program may have to
// make first; the folder (UTF-8) when it cannot be made, else an empty text. Qt 6.4's
// QFile::moveToTrash, finding no trash folder, moves the file into "files" below the
// working folder instead of failing.
std::string HomeTrashProblem();

}  // namespace platform
