// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace platform {

// Makes the large buffers of decoding and rendering (megabytes each, one set per change)
// go back to the system when they are freed. Without it the C library's allocator keeps
// them in the heap after the first few large ones, and a program that changes the
// picture every few seconds for hours grows with the fragments left there. Once, first
// thing in main.
void ReturnLargeBuffersToTheSystem();

// Memory for a buffer of megabytes (a screen's canvas) that is filled at once: in the
// system's large pages where it offers them, so that filling it takes a few page faults
// instead of one per 4 KiB page, and handing it back as few. Null when memory is short.
// Released with FreeLargeBuffer, which takes the buffer's address as a void pointer so
// that it can serve as a cleanup function.
void* AllocateLargeBuffer(std::size_t bytes);
void FreeLargeBuffer(void* buffer);

}  // namespace platform
