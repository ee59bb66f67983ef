// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowActivation.h"

#include <QGuiApplication>

// Xlib comes last: its macros (Bool, Status, ...) clash with Qt's headers.
#include <X11/Xlib.h>

namespace platform {

bool ActivateWindow(std::uintptr_t nativeWindowId) {
    if (nativeWindowId == 0 || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(nativeWindowId);
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // source: a pager or task bar
    event.xclient.data.l[1] = CurrentTime;
    const int sent = XSendEvent(display, DefaultRootWindow(display), False,
                                SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

}  // namespace platform
