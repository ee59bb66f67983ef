// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FormGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/Screen.h"

namespace {

constexpr int kMargin = 32;

// The platform layer reports physical pixels; widget geometry is in device-independent
// pixels, in which Qt keeps each screen's top-left corner where it is.
QRect PrimaryScreenInWindowPixels() {
    const platform::ScreenArea physical = platform::PrimaryScreenArea();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    return QRect(physical.left, physical.top, static_cast<int>(std::lround(physical.width / ratio)),
                 static_cast<int>(std::lround(physical.height / ratio)));
}

// A frame-inclusive size stored by one run would make a window that is restored before
// it is shown (its frame still unknown) grow by the frame at every start.
void SetWidth(QWidget* w, int width) {
    w->resize(width, w->height());
}
void SetHeight(QWidget* w, int height) {
    w->resize(w->width(), height);
}
void SetLeft(QWidget* w, int left) {
    w->move(left, w->y());
}
void SetTop(QWidget* w, int top) {
    w->move(w->x(), top);
}

}  // namespace

WindowPlacement PlacementOf(const QWidget* window) {
    return {window->width(), window->height(), window->x(), window->y()};
}

void PlaceWindow(QWidget* window, const WindowPlacement& stored) {
    const QRect screen = PrimaryScreenInWindowPixels();

    SetWidth(window, stored.width);
    SetWidth(window, std::min(screen.width() - kMargin, window->width()));
    SetWidth(window, std::max(window->width(), kMargin));

    SetHeight(window, stored.height);
    SetHeight(window, std::max(window->height(), kMargin));
    SetHeight(window, std::min(screen.height() - kMargin, window->height()));

    SetLeft(window, stored.left);
    SetLeft(window, std::max(window->x(), screen.left()));
    SetLeft(window, std::min(window->x(), screen.left() + screen.width() - kMargin));

    SetTop(window, stored.top);
    SetTop(window, std::max(window->y(), screen.top()));
    SetTop(window, std::min(window->y(), screen.top() + screen.height() - kMargin));
}
