// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <system_error>

namespace platform {

// Puts the finished file `from` in the place of `to` in one step, so a reader finds
// either the old file or the new one, whole. Unlike a plain rename over an existing file,
// it does not make the file system start writing `from` out first (ext4 does so to
// protect files that are replaced without a sync). On failure `to` is unchanged and
// `from` stays where it was.
void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::error_code& error);

}  // namespace platform
