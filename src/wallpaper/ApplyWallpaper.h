// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "wallpaper/WallpaperLayout.h"

namespace platform {
class Desktop;
}

// Renders the picture for the primary screen, writes "Wallpaper.bmp" into the settings
// folder and has the desktop show it. backgroundColour is 0x00BBGGRR; only the low 8
// bits of alignment and stretch count. An empty file name changes nothing. Failures
// throw std::runtime_error with the user's text: a picture that cannot be read leaves
// everything as it was; a bitmap that cannot be saved leaves the old one, after the
// desktop's two values were written.
void ApplyWallpaper(const QString& fileName, quint32 backgroundColour, int alignment, int stretch);

// The same with a given desktop instead of the session's.
void ApplyWallpaper(const QString& fileName, quint32 backgroundColour, int alignment, int stretch,
                    platform::Desktop& desktop);

// The monitors a change with a picture for each covers: how many, which of them, counted
// from the left from 0, is the primary one, and their connectors' names in that order (an
// empty name where the desktop tells none). One where the desktop shows one picture on all
// monitors.
struct MonitorOrder {
    int count = 1;
    int primary = 0;
    QStringList names;
};
MonitorOrder WallpaperMonitorOrder();

// A picture of its own on each monitor, left to right (the names repeat when there are
// fewer than monitors), each rendered for its monitor's size as ApplyWallpaper renders
// it. "Wallpaper.bmp" is the primary monitor's bitmap, "Wallpaper.<connector>.bmp" each
// other's; those of monitors gone are removed. With one monitor it is ApplyWallpaper of
// the first name. Failures as ApplyWallpaper's, before anything is written when a picture
// cannot be read.
void ApplyMonitorWallpapers(const QStringList& fileNames, quint32 backgroundColour, int alignment,
                            int stretch);
void ApplyMonitorWallpapers(const QStringList& fileNames, quint32 backgroundColour, int alignment,
                            int stretch, platform::Desktop& desktop);
