// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The folder of the channel's socket and lock, open as a descriptor that pins it.
struct ChannelFolder {
    std::string path;
    int fd = -1;
    bool shared = false;  // a folder that other machines may see too
};

// $XDG_RUNTIME_DIR when it is the user's own and closed to others, else "motivkarussell" in
// the user's state folder, made if missing. Throws std::runtime_error with the user's text
// when no private folder can be had.
ChannelFolder OpenChannelFolder();

}  // namespace platform
