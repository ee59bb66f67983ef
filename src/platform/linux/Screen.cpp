// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/linux/DesktopBackends.h"
#include "platform/linux/X11Monitors.h"

namespace platform {
namespace {

std::optional<ScreenArea> overriddenArea;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The output sway has focused, else its first active one. The mode is the physical
// size; a quarter turn swaps it on the screen. The position is sway's layout position.
std::optional<ScreenArea> SwayOutputArea(const QJsonArray& outputs) {
    QJsonObject chosen;
    for (const QJsonValue& value : outputs) {
        const QJsonObject output = value.toObject();
        if (!output.value("active").toBool()) continue;
        if (chosen.isEmpty() || output.value("focused").toBool()) chosen = output;
        if (output.value("focused").toBool()) break;
    }
    const QJsonObject mode = chosen.value("current_mode").toObject();
    const QJsonObject rect = chosen.value("rect").toObject();
    int width = mode.value("width").toInt();
    int height = mode.value("height").toInt();
    if (width <= 0 || height <= 0) return std::nullopt;
    const QString transform = chosen.value("transform").toString();
    if (transform.endsWith("90") || transform.endsWith("270")) std::swap(width, height);
    return ScreenArea{rect.value("x").toInt(), rect.value("y").toInt(), width, height};
}

std::optional<ScreenArea> SwayPrimaryArea() {
    if (!IsSet("SWAYSOCK")) return std::nullopt;
    try {
        const QString json = detail::RunTool("swaymsg", {"-r", "-t", "get_outputs"});
        return SwayOutputArea(QJsonDocument::fromJson(json.toUtf8()).array());
    } catch (const std::exception&) {
        return std::nullopt;  // sway gone: the next source answers
    }
}

// Through Xwayland a Wayland session's X display would report scaled sizes. On `open`
// when given, else on a connection of its own.
std::optional<ScreenArea> X11PrimaryArea(_XDisplay* open) {
    if (!IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return std::nullopt;
    std::optional<detail::X11Connection> own;
    if (!open) open = own.emplace().get();
    if (!open) return std::nullopt;
    const QRect area = detail::X11Monitors(open).front().area;
    return ScreenArea{area.left(), area.top(), area.width(), area.height()};
}

// Other Wayland desktops tell clients only the logical size and a scale factor.
std::optional<ScreenArea> QtPrimaryArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return ScreenArea{geometry.left(), geometry.top(), int(std::lround(geometry.width() * ratio)),
                      int(std::lround(geometry.height() * ratio))};
}

}  // namespace

ScreenArea detail::PrimaryScreenArea(_XDisplay* open) {
    if (overriddenArea) return *overriddenArea;
    if (const std::optional<ScreenArea> area = SwayPrimaryArea()) return *area;
    if (const std::optional<ScreenArea> area = X11PrimaryArea(open)) return *area;
    return QtPrimaryArea().value_or(ScreenArea{});
}

ScreenArea PrimaryScreenArea() {
    return detail::PrimaryScreenArea(nullptr);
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
