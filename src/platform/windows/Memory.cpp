// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows heap gives blocks of this size (over 512 KiB on 64-bit) their own virtual
// memory, which it returns to the system when they are freed: nothing to set.
#include "platform/Memory.h"

namespace platform {

void ReturnLargeBuffersToTheSystem() {}

}  // namespace platform
