// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::error_code& error) {
    error.clear();
    // A swap would put a folder of that name aside where rename refuses: refuse as well.
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        error.assign(EISDIR, std::generic_category());
        return;
    }
    // Swapping the two names leaves ext4's replace-by-rename heuristic out; the old
    // file, now under the temporary name, is then removed.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(from.c_str());
        return;
    }
    // No file to swap with yet, or a file system that cannot swap.
    if (errno == ENOENT || errno == EINVAL || errno == ENOSYS) {
        std::filesystem::rename(from, to, error);
        return;
    }
    error.assign(errno, std::generic_category());
}

}  // namespace platform
