// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IniDocument;

// A window's size and position as the settings file keeps them: "Width", "Height",
// "Left", "Top" in the section named by the window's whole name. The size is the
// window's own, without the window manager's frame; the position is the frame's
// top-left corner.
struct WindowPlacement {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;

    bool operator==(const WindowPlacement&) const = default;
};

// The stored values, each one that is missing or unreadable taken from fallback.
WindowPlacement ReadWindowPlacement(const IniDocument& doc, const QString& section,
                                    const WindowPlacement& fallback);
void WriteWindowPlacement(IniDocument& doc, const QString& section,
                          const WindowPlacement& placement);
