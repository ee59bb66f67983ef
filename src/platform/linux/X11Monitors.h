// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <string>
#include <vector>

#include "platform/Screen.h"

// Xlib's Display, without Xlib's macros in every file that includes this one.
struct _XDisplay;

namespace platform::detail {

// A connection of its own to the display named by DISPLAY (get() is null when it cannot
// be opened). While one is open, X errors are ignored: Xlib's default would end the
// program for a pixmap or monitor that went away in the meantime.
class X11Connection {
  public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;
    _XDisplay* get() const { return display_; }

  private:
    _XDisplay* display_;
};

struct X11Monitor {
    QRect area;
    bool primary = false;
    std::string name;  // its output's, else the RandR monitor's; empty for the whole screen
};

// The monitors of the display's default screen, read afresh: RandR 1.5 monitors where
// the server has them, else the CRTCs that show something, else the whole screen. The
// primary one comes first (the first one counts as primary when none is marked).
std::vector<X11Monitor> X11Monitors(_XDisplay* display);

// The monitors as a change sees them, from left to right (then top to bottom).
std::vector<Monitor> X11MonitorsForChange(_XDisplay* display);

// PrimaryScreenArea, with an X display asked over `open` (when not null) rather than over
// a connection of its own.
ScreenArea PrimaryScreenArea(_XDisplay* open);

}  // namespace platform::detail
