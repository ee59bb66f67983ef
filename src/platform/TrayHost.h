// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Whether the notification area is a StatusNotifierItem host (KDE Plasma, GNOME with the
// AppIndicator extension, the SNI trays of XFCE and waybar). Such hosts report a click on
// the icon only as one activation, never as a double-click.
bool TrayReportsOnlySingleClicks();

}  // namespace platform
