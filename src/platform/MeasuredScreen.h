// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Screen.h"

namespace platform::detail {

// The primary screen as the system reports it, in each platform's folder; PinnedScreen.cpp
// puts the tests' pinned screen in front of it.
ScreenArea MeasuredPrimaryScreenArea();

// The screen the tests pinned with OverridePrimaryScreenArea, if any.
std::optional<ScreenArea> PinnedPrimaryScreenArea();

}  // namespace platform::detail
