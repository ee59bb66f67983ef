// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace platform {

// Whether the notification area is a StatusNotifierItem host (KDE Plasma, GNOME with the
// AppIndicator extension, the SNI trays of XFCE and waybar). Such hosts report a click on
// the icon only as one activation, never as a double-click.
bool TrayReportsOnlySingleClicks();

// Watches for a notification area to appear while it lives: a StatusNotifierWatcher taking
// its name on the session bus, or on X11 a tray manager taking the screen's tray selection.
// Both come as events the program receives anyway, so watching wakes nothing.
class TrayHostWatch {
  public:
    virtual ~TrayHostWatch() = default;
};

// appeared runs from the event loop, each time a tray host may have appeared, until the
// returned watch is destroyed.
std::unique_ptr<TrayHostWatch> WatchForTrayHosts(std::function<void()> appeared);

}  // namespace platform
