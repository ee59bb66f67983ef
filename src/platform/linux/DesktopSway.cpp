#include <QFile>

#include "platform/linux/DesktopBackends.h"

namespace platform::detail {
namespace {

// sway joins swaymsg's arguments into one command line and splits it again at blanks,
// so the path travels in double quotes.
QString SwayQuoted(const QString& text) {
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return "\"" + escaped + "\"";
}

class SwayDesktop : public BufferedDesktop {
  protected:
    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        ShowUnderFreshName(bitmapFile, [&](const std::filesystem::path& copy) {
            RunTool("swaymsg", {"output", "*", "bg", SwayQuoted(PathText(copy)),
                                ByPlacement<QString>(placement, "center", "stretch", "tile")});
        });
    }
};

}  // namespace

std::unique_ptr<Desktop> CreateSwayDesktop() {
    return std::make_unique<SwayDesktop>();
}

}  // namespace platform::detail
