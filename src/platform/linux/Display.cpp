// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Display.h"
#include "platform/Translation.h"

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// A Wayland compositor listens on a socket: the name alone, relative to XDG_RUNTIME_DIR,
// or an absolute path.
bool WaylandReachable(std::string_view display) {
    std::string path(display);
    if (path.front() != '/') path = std::string(Environment("XDG_RUNTIME_DIR")) + "/" + path;
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reached =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return reached;
}

bool X11Reachable(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    XCloseDisplay(connection);
    return true;
}

}  // namespace

namespace platform {

std::string DisplayProblem() {
    const std::string_view chosen = Environment("QT_QPA_PLATFORM");
    const bool waylandChosen = chosen.starts_with("wayland");
    if (!chosen.empty() && !waylandChosen && !chosen.starts_with("xcb")) return {};
    const std::string_view wayland = Environment("WAYLAND_DISPLAY");
    const std::string x11(Environment("DISPLAY"));
    if (!wayland.empty() && chosen != "xcb") {
        if (WaylandReachable(wayland)) return {};
        if (x11.empty() || waylandChosen)
            return WithArguments(
                TranslatedEarly("Display",
                                "Die Anzeige \"%1\" (WAYLAND_DISPLAY) kann nicht geöffnet werden."),
                {std::string(wayland)});
    }
    if (x11.empty())
        return TranslatedEarly("Display",
                               "Keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.");
    if (!X11Reachable(x11))
        return WithArguments(
            TranslatedEarly("Display", "Die Anzeige \"%1\" (DISPLAY) kann nicht geöffnet werden."),
            {x11});
    return {};
}

}  // namespace platform
