// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// True when the system's package database lists a file or folder directly inside `folder`
// (a path as the file system holds it, with or without a trailing "/"): such a folder
// belongs to an installed package, whoever may write into it. False where there is no
// package database, and for a folder that the ordinary (not root) user running the
// program owns: package managers make their folders as root. On Debian the database is dpkg's,
// under $DPKG_ADMINDIR as dpkg itself reads it, else /var/lib/dpkg.
bool FolderHoldsPackageFiles(const std::string& folder);

}  // namespace platform
