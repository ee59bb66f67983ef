// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Files named by the exact bytes of their paths: Linux names need not be UTF-8, and a
// name that is not must still reach its file. Descriptors are the C library's, so that
// QFile can take them over.

// The path of the file whose name is these bytes: as they are on Linux; UTF-8 on
// Windows, where the system takes UTF-16.
std::filesystem::path PathOfBytes(const std::string& bytes);

// A descriptor for reading the file, or -1 with the system's reason in `error`.
int OpenFileForReading(const std::filesystem::path& file, std::string& error);

// A new, empty file beside a file to be replaced, under a name of its own, so that the
// replacement appears whole or not at all.
struct ReplacementFile {
    int descriptor = -1;
    std::filesystem::path path;
    // The file replaced: a link's target, so that a linked settings file stays linked.
    std::filesystem::path target;
};

// Creates the replacement for `target` with the permissions target has (a new file gets
// the usual ones); descriptor -1 with the reason in `error` when it cannot be made. A
// target that exists and may not be written (its owner's write bit is off, for root as
// well) is never replaced: that fails as an unwritable file does, here and on commit.
ReplacementFile CreateReplacementFile(const std::filesystem::path& target, std::string& error);

// Makes what was written durable (unless `durable` is false), closes the replacement and
// renames it over its target. On failure the replacement is removed, the target stays as
// it was and `error` says why.
bool CommitReplacementFile(ReplacementFile& file, bool durable, std::string& error);

// Removes from `folder` the replacements whose writer is no longer running: a save killed
// before its rename leaves one. Files of other names and those of a running writer stay.
// Returns how many were removed.
int RemoveStaleReplacementFiles(const std::filesystem::path& folder);

// Closes and removes a replacement that is not wanted; one already committed is left alone.
void DiscardReplacementFile(ReplacementFile& file);

}  // namespace platform
