// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Whether the program can give each monitor a picture of its own here, so that the window
// offers the choice: on Linux through each desktop's back end; not on Windows, whose
// interface for it (IDesktopWallpaper) Wine, where the Windows build is tested, lacks.
bool OffersPicturePerMonitor();

}  // namespace platform
