// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// True when `folder` (as the file system holds it, "/" separators, ending in "/") lies in
// one of the folders where the system keeps itself and its installed programs: /usr, /opt,
// /bin, /sbin on Linux; the program files folders (64-bit, 32-bit, the one of the system's
// own width) and the Windows folder on Windows, as the shell names them, in any spelling
// of case or short names. A program there is installed, never portable, whoever may write
// there.
bool IsSystemProgramFolder(const std::string& folder);

}  // namespace platform
