// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Whether the system's 8-bit text, which the program's text files without a byte-order
// mark use, is UTF-8: always on Linux; on Windows only where the ANSI code page is 65001.
// Otherwise such files are read and written in the ANSI code page.
bool EightBitTextIsUtf8();

}  // namespace platform
