// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// A rectangle on the desktop: left and top edge, width and height.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// One monitor: its connector's name as the display server gives it ("DP-1"; empty where
// none is known), its rectangle in physical pixels, and whether it is the primary one.
struct Monitor {
    std::string name;
    ScreenArea area;
    bool primary = false;
    bool operator==(const Monitor&) const = default;
};

// The primary screen's rectangle in physical pixels as the display server reports it,
// read afresh at every call: on sway the focused (else the first active) output's mode,
// on X11 the primary RandR monitor, elsewhere Qt's primary screen. Empty when there is
// no screen.
ScreenArea PrimaryScreenArea();
ScreenSize PrimaryScreenSize();

// Tests pin the primary screen; std::nullopt returns to the real one. A pinned size
// lies at (0, 0).
void OverridePrimaryScreenArea(std::optional<ScreenArea> area);
void OverridePrimaryScreenSize(std::optional<ScreenSize> size);

}  // namespace platform
