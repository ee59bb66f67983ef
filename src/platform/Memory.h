// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Makes the large buffers of decoding and rendering (megabytes each, one set per change)
// go back to the system when they are freed. Without it the C library's allocator keeps
// them in the heap after the first few large ones, and a program that changes the
// picture every few seconds for hours grows with the fragments left there. Once, first
// thing in main.
void ReturnLargeBuffersToTheSystem();

}  // namespace platform
