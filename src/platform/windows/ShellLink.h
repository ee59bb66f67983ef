// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace platform {

// What a shell link (".lnk") holds, in UTF-8; paths with "/" or "\".
struct ShellLinkFields {
    std::string target;
    std::string arguments;
    std::string workingFolder;
    std::string description;
};

// Writes the link at linkPath through IShellLinkW and IPersistFile, replacing one there;
// false, with the system's reason in error, when it cannot.
bool WriteShellLink(const std::string& linkPath, const ShellLinkFields& fields, std::string& error);

// The link's fields as IShellLinkW reads them, the target as its item list names it;
// std::nullopt when it cannot be loaded.
std::optional<ShellLinkFields> ReadShellLink(const std::string& linkPath);

}  // namespace platform
