// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MeasuredScreen.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "platform/linux/DesktopBackends.h"
#include "platform/linux/X11Monitors.h"

namespace platform {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// sway's active outputs, the focused one (else the first) marked primary. The mode is the
// physical size; a quarter turn swaps it on the screen. The position is sway's layout
// position.
std::vector<Monitor> SwayOutputs(const QJsonArray& outputs) {
    std::vector<Monitor> monitors;
    for (const QJsonValue& value : outputs) {
        const QJsonObject output = value.toObject();
        if (!output.value("active").toBool()) continue;
        const QJsonObject mode = output.value("current_mode").toObject();
        const QJsonObject rect = output.value("rect").toObject();
        int width = mode.value("width").toInt();
        int height = mode.value("height").toInt();
        if (width <= 0 || height <= 0) continue;
        const QString transform = output.value("transform").toString();
        if (transform.endsWith("90") || transform.endsWith("270")) std::swap(width, height);
        monitors.push_back({output.value("name").toString().toStdString(),
                            {rect.value("x").toInt(), rect.value("y").toInt(), width, height},
                            output.value("focused").toBool()});
    }
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const Monitor& monitor) { return monitor.primary; });
    if (primary == monitors.end() && !monitors.empty()) monitors.front().primary = true;
    return monitors;
}

// Empty when sway does not answer.
std::vector<Monitor> AskedSwayOutputs() {
    if (!IsSet("SWAYSOCK")) return {};
    try {
        const QString json = detail::RunTool("swaymsg", {"-r", "-t", "get_outputs"});
        return SwayOutputs(QJsonDocument::fromJson(json.toUtf8()).array());
    } catch (const std::exception&) {
        return {};  // sway gone: the next source answers
    }
}

std::optional<ScreenArea> SwayPrimaryArea() {
    for (const Monitor& monitor : AskedSwayOutputs()) {
        if (monitor.primary) return monitor.area;
    }
    return std::nullopt;
}

// Left to right, then top to bottom.
std::vector<Monitor> LeftToRight(std::vector<Monitor> monitors) {
    std::stable_sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
        return std::pair(a.area.left, a.area.top) < std::pair(b.area.left, b.area.top);
    });
    return monitors;
}

bool OnX11() {
    return IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
}

// Through Xwayland a Wayland session's X display would report scaled sizes. On `open`
// when given, else on a connection of its own.
std::optional<ScreenArea> X11PrimaryArea(_XDisplay* open) {
    if (!OnX11()) return std::nullopt;
    std::optional<detail::X11Connection> own;
    if (!open) open = own.emplace().get();
    if (!open) return std::nullopt;
    const QRect area = detail::X11Monitors(open).front().area;
    return ScreenArea{area.left(), area.top(), area.width(), area.height()};
}

// Wayland desktops other than sway tell clients only the logical size and a scale factor;
// the place is left as the compositor's layout gives it.
ScreenArea PhysicalArea(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    const qreal ratio = screen.devicePixelRatio();
    return ScreenArea{geometry.left(), geometry.top(), int(std::lround(geometry.width() * ratio)),
                      int(std::lround(geometry.height() * ratio))};
}

std::optional<ScreenArea> QtPrimaryArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return PhysicalArea(*screen);
}

// Other Wayland desktops show their outputs to clients alone, as the program's own
// screens; none without a GUI application.
std::vector<Monitor> QtMonitors() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<Monitor> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitors.push_back(
            {screen->name().toStdString(), PhysicalArea(*screen), screen == primary});
    }
    return LeftToRight(std::move(monitors));
}

// `open` when given, else a connection of its own, for the X display.
ScreenArea MeasuredPrimaryArea(_XDisplay* open) {
    if (const std::optional<ScreenArea> area = SwayPrimaryArea()) return *area;
    if (const std::optional<ScreenArea> area = X11PrimaryArea(open)) return *area;
    return QtPrimaryArea().value_or(ScreenArea{});
}

}  // namespace

namespace detail {

ScreenArea PrimaryScreenArea(_XDisplay* open) {
    if (const std::optional<ScreenArea> pinned = PinnedPrimaryScreenArea()) return *pinned;
    return MeasuredPrimaryArea(open);
}

ScreenArea MeasuredPrimaryScreenArea() {
    return MeasuredPrimaryArea(nullptr);
}

std::vector<Monitor> X11MonitorsForChange(_XDisplay* display) {
    std::vector<Monitor> monitors;
    for (const X11Monitor& each : X11Monitors(display)) {
        const QRect& area = each.area;
        monitors.push_back(
            {each.name, {area.x(), area.y(), area.width(), area.height()}, each.primary});
    }
    return LeftToRight(std::move(monitors));
}

namespace {

std::vector<Monitor> PrimaryAlone() {
    return {{std::string(), platform::PrimaryScreenArea(), true}};
}

}  // namespace

std::vector<Monitor> SessionMonitorsForChange() {
    if (OnX11()) {
        const X11Connection connection;
        if (connection.get()) return X11MonitorsForChange(connection.get());
    } else if (std::vector<Monitor> screens = QtMonitors(); screens.size() > 1) {
        return screens;
    }
    return PrimaryAlone();
}

std::vector<Monitor> SwayMonitorsForChange() {
    std::vector<Monitor> outputs = AskedSwayOutputs();
    if (outputs.empty()) return PrimaryAlone();
    return LeftToRight(std::move(outputs));
}

}  // namespace detail
}  // namespace platform
