// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Screen.h"

namespace platform {

// The desktop's wallpaper settings, modelled on the two values "WallpaperStyle" ("0" at
// own size, centred; "2" stretched to the screen) and "TileWallpaper" ("1" repeated from
// the top-left corner) that take effect when a bitmap is shown. A value not written keeps
// what was last written. Failures throw std::runtime_error with the user's text.
// Rows of opaque 32-bit pixels 0xFFRRGGBB.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
    const std::uint32_t* rows = nullptr;
};

// One monitor's bitmap and the file it is saved to.
struct MonitorBitmap {
    Monitor monitor;
    std::filesystem::path file;
    BitmapPixels pixels;
};

class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual void WriteWallpaperStyle(const std::string& value) = 0;
    virtual void WriteTileWallpaper(const std::string& value) = 0;
    // The colour (0xRRGGBB) the desktop paints where the bitmap leaves the screen bare,
    // so that the band around a centred picture does not stand out from the rest.
    virtual void WriteBackgroundColour(std::uint32_t rgb) = 0;
    virtual void ShowWallpaper(const std::filesystem::path& bitmapFile) = 0;
    // The primary screen's size, asked at the start of a change to lay the bitmap out. A
    // back end that shows the change over a display connection may open it here and use
    // it for the show that follows.
    virtual ScreenSize ScreenSizeForChange() { return PrimaryScreenSize(); }
    // The same, with the pixels being saved to bitmapFile meanwhile: waitForFile
    // returns once the file is saved, or throws when it cannot be. A back end that draws
    // the screen itself prepares the picture in the meantime without reading the file,
    // and shows nothing before waitForFile has returned.
    virtual void ShowRenderedWallpaper(const std::filesystem::path& bitmapFile,
                                       const BitmapPixels& pixels,
                                       const std::function<void()>& waitForFile) {
        (void)pixels;
        waitForFile();
        ShowWallpaper(bitmapFile);
    }
    // The monitors a change gives a picture each, from left to right (then top to
    // bottom), read afresh. A back end that cannot tell the monitors apart answers the
    // primary one alone, and the change then is the one of ShowRenderedWallpaper.
    virtual std::vector<Monitor> MonitorsForChange() {
        return {{std::string(), PrimaryScreenArea(), true}};
    }
    // Shows each bitmap on its monitor (two or more, as MonitorsForChange gave them),
    // with the files saved meanwhile as in ShowRenderedWallpaper; by default the primary
    // monitor's bitmap alone, as ShowRenderedWallpaper shows it.
    virtual void ShowMonitorWallpapers(const std::vector<MonitorBitmap>& bitmaps,
                                       const std::function<void()>& waitForFiles) {
        for (const MonitorBitmap& bitmap : bitmaps) {
            if (bitmap.monitor.primary) {
                ShowRenderedWallpaper(bitmap.file, bitmap.pixels, waitForFiles);
                return;
            }
        }
        waitForFiles();
    }
};

// What the choice of back end looks at: MOTIVKARUSSELL_DESKTOP, XDG_CURRENT_DESKTOP,
// SWAYSOCK and DISPLAY.
struct DesktopEnvironment {
    std::string overrideName;
    std::string currentDesktop;
    std::string swaySocket;
    std::string display;
};

DesktopEnvironment CurrentDesktopEnvironment();

// The back end name ("x11", "gnome", "cinnamon", "mate", "kde", "xfce", "sway") for the
// environment; throws when the override is unknown or no desktop is usable.
std::string ChooseDesktopName(const DesktopEnvironment& environment);

// A fresh back end by name; throws for an unknown name.
std::unique_ptr<Desktop> CreateDesktop(const std::string& name);

// The session's desktop, chosen on first use and kept for the run, so values written
// stay for later changes.
Desktop& CurrentDesktop();

// Routes CurrentDesktop to the given object (tests); nullptr returns to the real one.
void SetDesktopForTesting(Desktop* desktop);

}  // namespace platform
