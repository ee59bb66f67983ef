// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileReplacement.h"

#include <windows.h>

namespace platform {

// MoveFileExW replaces the target in one step on the same volume.
void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::error_code& error) {
    error.clear();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        error = std::error_code(int(GetLastError()), std::system_category());
}

}  // namespace platform
