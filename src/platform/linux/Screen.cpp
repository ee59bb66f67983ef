#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {
std::optional<ScreenSize> overriddenSize;
}

ScreenSize PrimaryScreenSize() {
    if (overriddenSize) return *overriddenSize;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSize size = screen->size() * screen->devicePixelRatio();
    return {size.width(), size.height()};
}

void OverridePrimaryScreenSize(std::optional<ScreenSize> size) {
    overriddenSize = size;
}

}  // namespace platform
