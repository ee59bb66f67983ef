// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderNames.h"

namespace platform {

void PlaceNames(FolderListing& listing) {
    const char* next = listing.names.data();
    for (FolderEntry& entry : listing.entries) {
        entry.name = next;
        next += entry.name.size() + 1;
    }
}

}  // namespace platform
