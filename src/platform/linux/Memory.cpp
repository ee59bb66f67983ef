// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Memory.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBuffersToTheSystem() {
    // A fixed threshold (glibc's own default) switches off the sliding one, which rises
    // with every large buffer freed until buffers of up to 32 MB stay in the heap.
    constexpr int kMmapThresholdBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
}

}  // namespace platform
