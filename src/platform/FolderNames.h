// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DirectoryEntries.h"

namespace platform {

// Points each entry's name into listing.names, which holds the names one after another in
// the entries' order, each ended by a NUL. Called once all are appended, as appending may
// move the buffer.
void PlaceNames(FolderListing& listing);

}  // namespace platform
