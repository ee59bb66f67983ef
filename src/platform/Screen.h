#pragma once

#include <optional>

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// The primary screen in physical pixels, read afresh at every call.
ScreenSize PrimaryScreenSize();

// Tests pin the screen size; std::nullopt returns to the real screen.
void OverridePrimaryScreenSize(std::optional<ScreenSize> size);

}  // namespace platform
