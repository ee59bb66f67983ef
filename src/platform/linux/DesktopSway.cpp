// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>

#include "platform/linux/DesktopBackends.h"

namespace platform::detail {
namespace {

class SwayDesktop : public BufferedDesktop {
  protected:
    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        QStringList command = {"output", "*", "bg", "",
                               ByPlacement<QString>(placement, "center", "stretch", "tile")};
        // Without a colour sway paints the bare rows in its own grey.
        if (BackgroundColour()) command << BackgroundColour()->name();
        ShowUnderFreshName(bitmapFile, [&](const std::filesystem::path& copy) {
            // sway joins swaymsg's arguments into one command line and splits it again at
            // blanks, so the path travels in double quotes.
            command[3] = BackslashQuoted(PathText(copy), u'"');
            RunTool("swaymsg", command);
        });
    }
};

}  // namespace

std::unique_ptr<Desktop> CreateSwayDesktop() {
    return std::make_unique<SwayDesktop>();
}

}  // namespace platform::detail
