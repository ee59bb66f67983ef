// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace platform::detail {

enum class Placement { Centred, Stretched, Tiled };

// Each back end's own name or number for a placement.
template <typename T>
T ByPlacement(Placement placement, T centred, T stretched, T tiled) {
    switch (placement) {
        case Placement::Stretched:
            return stretched;
        case Placement::Tiled:
            return tiled;
        case Placement::Centred:
            break;
    }
    return centred;
}

// Keeps the two values until a bitmap is shown, as the desktop reads them only then.
// Tiling wins over stretching: the user asked for tiles.
class BufferedDesktop : public Desktop {
  public:
    void WriteWallpaperStyle(const std::string& value) override { style_ = value; }
    void WriteTileWallpaper(const std::string& value) override { tile_ = value; }
    void WriteBackgroundColour(std::uint32_t rgb) override { colour_ = QColor(QRgb(rgb)); }
    void ShowWallpaper(const std::filesystem::path& bitmapFile) override;

  protected:
    virtual void Show(const std::filesystem::path& bitmapFile, Placement placement) = 0;
    Placement CurrentPlacement() const;
    // Empty until written: the desktop then keeps its own colour.
    const std::optional<QColor>& BackgroundColour() const { return colour_; }
    // The colour of the area a centred bitmap leaves bare where the back end paints it.
    QColor BareColour() const { return colour_.value_or(QColor(Qt::black)); }

  private:
    std::string style_ = "2";
    std::string tile_ = "0";
    std::optional<QColor> colour_;
};

// A desktop told each monitor's bitmap file by itself: each under a fresh name (see
// ShowUnderFreshName), and only once the files are saved.
class MonitorFilesDesktop : public BufferedDesktop {
  public:
    void ShowMonitorWallpapers(const std::vector<MonitorBitmap>& bitmaps,
                               const std::function<void()>& waitForFiles) final;

  protected:
    // `copies`: the bitmaps' files under their fresh names, in the bitmaps' order.
    virtual void ShowMonitorFiles(const std::vector<MonitorBitmap>& bitmaps,
                                  const std::vector<std::filesystem::path>& copies) = 0;
};

std::unique_ptr<Desktop> CreateX11Desktop();
std::unique_ptr<Desktop> CreateGnomeDesktop();
std::unique_ptr<Desktop> CreateCinnamonDesktop();
std::unique_ptr<Desktop> CreateMateDesktop();
std::unique_ptr<Desktop> CreateKdeDesktop();
std::unique_ptr<Desktop> CreateXfceDesktop();
std::unique_ptr<Desktop> CreateSwayDesktop();

// The monitors for a change, from left to right (then top to bottom), read afresh: on an
// X display (not Xwayland) RandR's, on sway its active outputs by their names, on other
// Wayland desktops the program's Qt screens (outputs by their names, places as Qt lays them
// out, sizes in physical pixels); else, or when they cannot be asked or there is only one,
// the primary screen alone.
std::vector<Monitor> SessionMonitorsForChange();
std::vector<Monitor> SwayMonitorsForChange();

// The whole screen as the desktop values say: each monitor shows the bitmap by itself,
// centred on the bare colour, stretched to it, or tiled from its top-left corner; the
// area outside every monitor stays black.
QImage ComposeScreen(const QImage& bitmap, const QSize& screen, const std::vector<QRect>& monitors,
                     Placement placement, const QColor& bare);

// The same with a bitmap of its own on each monitor: the picture of `area` (in the
// monitors' coordinates), `outside` where no monitor is.
struct MonitorImage {
    QImage bitmap;
    QRect monitor;
};
QImage ComposeMonitors(const std::vector<MonitorImage>& monitors, const QRect& area,
                       Placement placement, const QColor& bare, const QColor& outside);
// The monitors' bitmaps as images that share their pixels, at the monitors' rectangles.
std::vector<MonitorImage> MonitorImages(const std::vector<MonitorBitmap>& bitmaps);

// A bitmap's pixels as an image that shares them.
QImage ImageOf(const BitmapPixels& pixels);

// Desktops cache pictures by path, so each change hands `tell` a new name for the bitmap
// (a hard link, or a copy where links fail) beside it; with `content`, that picture is
// saved under the new name instead. The names of earlier changes are removed once `tell`
// succeeds; the new one is removed when it throws. Names are handled as bytes, so a
// settings folder whose name is not UTF-8 works too.
void ShowUnderFreshName(const std::filesystem::path& bitmapFile,
                        const std::function<void(const std::filesystem::path&)>& tell,
                        const QImage* content = nullptr);

// A path as a "file://" URL: every byte outside the unreserved set is percent-encoded, so
// the URL names the file whatever its bytes.
QString FileUrl(const std::filesystem::path& file);
// A path as text for settings that take a plain path; bytes that are not UTF-8 cannot be
// told to such a desktop and come out as U+FFFD.
QString PathText(const std::filesystem::path& file);
// The text between two quote characters, each backslash and quote character in it
// escaped with a backslash.
QString BackslashQuoted(const QString& text, QChar quote);
// The bitmap file's pixels; a null image when it cannot be read.
QImage ReadBitmapFile(const std::filesystem::path& file);

// Runs a command-line tool to its end; throws with its error output when it fails.
QString RunTool(const QString& program, const QStringList& arguments);

}  // namespace platform::detail
