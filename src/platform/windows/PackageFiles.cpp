// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PackageFiles.h"

namespace platform {

// Windows keeps no list of the files its installed programs own.
bool FolderHoldsPackageFiles(const std::string&) {
    return false;
}

}  // namespace platform
