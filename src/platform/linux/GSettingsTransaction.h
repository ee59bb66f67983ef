// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// GSettings written in this process through GIO; kept apart from Qt, whose keyword macros
// clash with GLib's headers.
namespace platform::detail {

struct GSettingsValue {
    std::string key;
    std::string value;             // every key written here holds a string (or an enum's nick)
    bool skipWhenMissing = false;  // for keys only some versions of the schema have
};

// Writes the values in one delayed-apply transaction, which the desktop sees as one
// change, and returns once the settings back end has them. Nothing is written when the
// schema, a key or a value is refused; the error names which.
void WriteGSettings(const std::string& schema, const std::vector<GSettingsValue>& values);

}  // namespace platform::detail
