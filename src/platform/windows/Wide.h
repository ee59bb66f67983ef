// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::detail {

// The platform layer's texts are UTF-8; the system takes UTF-16.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's message for an error code (GetLastError, or a registry or COM result).
std::string SystemMessage(DWORD error);

// "C:\a\b" gives "C:/a/b": the program's paths use "/" as Qt does.
std::string ForwardSlashes(std::string path);

}  // namespace platform::detail
