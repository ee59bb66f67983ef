// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFolders.h"

#include <string_view>

namespace platform {

bool IsSystemProgramFolder(const std::string& folder) {
    for (const std::string_view system : {"/usr/", "/opt/", "/bin/", "/sbin/"}) {
        if (std::string_view(folder).substr(0, system.size()) == system) return true;
    }
    return false;
}

}  // namespace platform
