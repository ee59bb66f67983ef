// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// This process's arguments as it was started, the program path first, before any
// library took its own options out.
std::vector<std::string> ProcessArguments();

// This process's command line as one text, written as Windows writes one: the arguments
// joined with blanks; an argument that is empty or holds a blank, a tab or a double quote
// goes in double quotes, where a quote becomes \" and backslashes before a quote are
// doubled. SplitCommandLine gives the arguments back exactly.
std::u16string ProcessCommandLine();
std::u16string JoinCommandLine(const std::vector<std::string>& arguments);

std::uint32_t CurrentProcessId();

}  // namespace platform
