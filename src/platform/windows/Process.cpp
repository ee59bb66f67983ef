// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include <windows.h>

#include <cwchar>

#include "platform/windows/Wide.h"

namespace platform {

std::vector<std::string> ProcessArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.push_back(detail::Narrow(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::u16string ProcessCommandLine() {
    const wchar_t* line = GetCommandLineW();
    return std::u16string(reinterpret_cast<const char16_t*>(line), wcslen(line));
}

std::uint32_t CurrentProcessId() {
    return std::uint32_t(GetCurrentProcessId());
}

}  // namespace platform
