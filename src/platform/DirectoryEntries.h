// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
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

// Asked with a folder's device and inode before its entries are read; false leaves them
// unread.
using FolderWanted = std::function<bool(std::uint64_t device, std::uint64_t inode)>;

// Reads the folder at nativePath (bytes, as the file system takes them) in one pass.
// Returns false, with no entries, when the folder cannot be opened or read, its volume
// does not answer a free-space query, it lies on a file system the kernel makes up from
// its own state (proc, sysfs, cgroup, devpts and the like; none on Windows), or wanted
// turns it down; an unreadable folder is not an error to the callers, only a folder
// without entries. The kernel's file systems are told by their type, never by a path,
// and are not even opened: their entries are no files of the user's, and some lead on
// without end (/proc/self/root).
// A listing passed in again is reused, so its storage grows only once.
bool ReadFolder(const std::string& nativePath, FolderListing& listing,
                const FolderWanted& wanted = {});

}  // namespace platform
