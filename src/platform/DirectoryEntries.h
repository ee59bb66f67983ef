// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FolderEntry {
    // The name's bytes as the file system holds them; not necessarily valid UTF-8.
    // Points into the listing that holds the entry.
    std::string_view name;
    // A folder, or a link that leads to one.
    bool isFolder = false;
};

struct FolderListing {
    // Identify the folder itself, so that a search can tell when a link leads back.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Every entry but "." and "..", in the order the file system delivers them.
    std::vector<FolderEntry> entries;
    // The names of all entries, each ended by a NUL: one allocation instead of one a name.
    std::string names;
};

// Reads the folder at nativePath (bytes, as the file system takes them) in one pass.
// Returns false, with no entries, when the folder cannot be opened or read or
// its volume does not answer a free-space query; an unreadable folder is not an error
// to the callers, only a folder without entries.
// A listing passed in again is reused, so its storage grows only once.
bool ReadFolder(const std::string& nativePath, FolderListing& listing);

}  // namespace platform
