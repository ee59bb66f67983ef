// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows heap gives blocks of this size (over 512 KiB on 64-bit) their own virtual
// memory, which it returns to the system when they are freed: nothing to set.
#include "platform/Memory.h"

#include <cstdlib>

namespace platform {

void ReturnLargeBuffersToTheSystem() {}

// Large pages need a privilege that ordinary accounts lack; the heap's own blocks serve.
void* AllocateLargeBuffer(std::size_t bytes) {
    return std::malloc(bytes);
}

void FreeLargeBuffer(void* buffer) {
    std::free(buffer);
}

}  // namespace platform
