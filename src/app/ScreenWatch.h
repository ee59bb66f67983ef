// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

// Calls `changed` whenever a monitor is added or removed, or one changes its size, place or
// primary, as Qt's screens learn it from the display server: events alone, no polling.
// The connections end with `context`.
void WatchScreens(QObject* context, const std::function<void()>& changed);
