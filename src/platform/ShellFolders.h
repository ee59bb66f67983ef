// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The file-system path (UTF-8) of the well-known folder with the given Windows CSIDL
// number, without a trailing "/" (unless it is the root); empty when the folder has no meaning here
// or cannot be located.
std::string SpecialFolderPath(int csidl);

// The folder for temporary files, without a trailing "/" (unless it is the root). Throws
// std::runtime_error with the user's text when there is no usable one.
std::string TempFolderPath();

// The running program file's full path as the file system holds it (bytes), links
// resolved.
std::string ProgramFilePath();

// The name of this computer, empty when unknown.
std::string ComputerName();

}  // namespace platform
