// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/X11Monitors.h"

#include <algorithm>

// Xlib defines macros (None, Status, Bool) that clash with Qt: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform::detail {
namespace {

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int openConnections = 0;
XErrorHandler handlerBefore = nullptr;

std::string OutputName(Display* display, XRRScreenResources* resources, RROutput output) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (!info) return {};
    std::string name(info->name, size_t(info->nameLen));
    XRRFreeOutputInfo(info);
    return name;
}

// A monitor is named after its first output, the connector desktops name it by; one
// without an output (made by xrandr --setmonitor) by its own name.
std::string MonitorName(Display* display, XRRScreenResources* resources,
                        const XRRMonitorInfo& info) {
    if (resources && info.noutput > 0) {
        std::string name = OutputName(display, resources, info.outputs[0]);
        if (!name.empty()) return name;
    }
    char* atomName = XGetAtomName(display, info.name);
    std::string name = atomName ? std::string(atomName) : std::string();
    if (atomName) XFree(atomName);
    return name;
}

std::vector<X11Monitor> RandrMonitors(Display* display, Window root) {
    std::vector<X11Monitor> monitors;
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = infos[i];
        monitors.push_back({QRect(info.x, info.y, info.width, info.height), info.primary != 0,
                            MonitorName(display, resources, info)});
    }
    if (resources) XRRFreeScreenResources(resources);
    if (infos) XRRFreeMonitors(infos);
    return monitors;
}

std::vector<X11Monitor> CrtcMonitors(Display* display, Window root) {
    std::vector<X11Monitor> monitors;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return monitors;
    const RROutput primaryOutput = XRRGetOutputPrimary(display, root);
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!crtc) continue;
        if (crtc->mode != None && crtc->noutput > 0) {
            const bool primary =
                std::count(crtc->outputs, crtc->outputs + crtc->noutput, primaryOutput) > 0;
            monitors.push_back({QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height)),
                                primary, OutputName(display, resources, crtc->outputs[0])});
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return monitors;
}

}  // namespace

X11Connection::X11Connection() : display_(XOpenDisplay(nullptr)) {
    if (openConnections++ == 0) handlerBefore = XSetErrorHandler(IgnoreXError);
}

X11Connection::~X11Connection() {
    if (display_) XCloseDisplay(display_);
    if (--openConnections == 0) XSetErrorHandler(handlerBefore);
}

std::vector<X11Monitor> X11Monitors(Display* display) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    std::vector<X11Monitor> monitors;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) &&
        XRRQueryVersion(display, &major, &minor)) {
        const bool hasMonitors = major > 1 || (major == 1 && minor >= 5);
        monitors = hasMonitors ? RandrMonitors(display, root) : CrtcMonitors(display, root);
    }
    std::erase_if(monitors, [](const X11Monitor& monitor) { return monitor.area.isEmpty(); });
    if (monitors.empty()) {
        monitors.push_back(
            {QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)), true, {}});
    }
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const X11Monitor& monitor) { return monitor.primary; });
    return monitors;
}

}  // namespace platform::detail
