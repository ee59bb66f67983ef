// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Screen.h"

#include "platform/MeasuredScreen.h"

namespace platform {
namespace {

std::optional<ScreenArea> overriddenArea;

}  // namespace

std::optional<ScreenArea> detail::PinnedPrimaryScreenArea() {
    return overriddenArea;
}

ScreenArea PrimaryScreenArea() {
    if (overriddenArea) return *overriddenArea;
    return detail::MeasuredPrimaryScreenArea();
}

ScreenSize PrimaryScreenSize() {
    const ScreenArea area = PrimaryScreenArea();
    return {area.width, area.height};
}

void OverridePrimaryScreenArea(std::optional<ScreenArea> area) {
    overriddenArea = area;
}

void OverridePrimaryScreenSize(std::optional<ScreenSize> size) {
    if (!size) return OverridePrimaryScreenArea(std::nullopt);
    OverridePrimaryScreenArea(ScreenArea{0, 0, size->width, size->height});
}

}  // namespace platform
