// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdlib>

namespace platform {

void ReturnLargeBuffersToTheSystem() {
    // A fixed threshold (glibc's own default) switches off the sliding one, which rises
    // with every large buffer freed until buffers of up to 32 MB stay in the heap.
    constexpr int kMmapThresholdBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
}

namespace {
constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;
}

void* AllocateLargeBuffer(std::size_t bytes) {
    if (bytes < kLargePageBytes) return std::malloc(bytes);
    const std::size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    void* buffer = std::aligned_alloc(kLargePageBytes, rounded);
    // Where the system lends large pages only on request; without them, small pages serve.
    if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);
    return buffer;
}

void FreeLargeBuffer(void* buffer) {
    std::free(buffer);
}

}  // namespace platform
