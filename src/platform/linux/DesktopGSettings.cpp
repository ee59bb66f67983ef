// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/linux/DesktopBackends.h"
#include "platform/linux/GSettingsTransaction.h"

namespace platform::detail {
namespace {

// One GSettings schema family: where the picture goes and how the placement is named.
struct GSettingsFlavour {
    std::string schema;
    std::vector<std::string> pictureKeys;  // a key the installed schema lacks is skipped
    bool pictureAsUri;
    // GNOME 43 paints the rows a centred picture leaves bare black, whatever its colour
    // says: it gets the primary screen as composed here, shown at its own size.
    bool composesScreen = false;
};

class GSettingsDesktop : public BufferedDesktop {
  public:
    explicit GSettingsDesktop(GSettingsFlavour flavour) : flavour_(std::move(flavour)) {}

    std::vector<Monitor> MonitorsForChange() override { return SessionMonitorsForChange(); }

    // These desktops show one picture on all monitors: the monitors' bitmaps composed into
    // one, spanned over the screen, which starts at the origin.
    void ShowMonitorWallpapers(const std::vector<MonitorBitmap>& bitmaps,
                               const std::function<void()>& waitForFiles) override {
        const std::vector<MonitorImage> monitors = MonitorImages(bitmaps);
        QRect area(0, 0, 1, 1);
        for (const MonitorImage& each : monitors) area |= each.monitor;
        const QImage spanned =
            ComposeMonitors(monitors, area, CurrentPlacement(), BareColour(), BareColour());
        waitForFiles();
        const auto primary = std::find_if(bitmaps.begin(), bitmaps.end(),
                                          [](const MonitorBitmap& b) { return b.monitor.primary; });
        ShowUnderFreshName(
            primary == bitmaps.end() ? bitmaps.front().file : primary->file,
            [&](const std::filesystem::path& copy) { Tell(copy, "spanned"); }, &spanned);
    }

  protected:
    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        const std::optional<QImage> screen =
            flavour_.composesScreen ? ComposedScreen(bitmapFile, placement) : std::nullopt;
        const QString options =
            screen ? "zoom" : ByPlacement<QString>(placement, "centered", "stretched", "wallpaper");
        ShowUnderFreshName(
            bitmapFile, [&](const std::filesystem::path& copy) { Tell(copy, options); },
            screen ? &*screen : nullptr);
    }

  private:
    void Tell(const std::filesystem::path& copy, const QString& options) const {
        const QString picture = flavour_.pictureAsUri ? FileUrl(copy) : PathText(copy);
        std::vector<GSettingsValue> values = {{"picture-options", options.toStdString()}};
        if (BackgroundColour()) {
            values.push_back({"color-shading-type", "solid"});
            values.push_back({"primary-color", BackgroundColour()->name().toStdString()});
        }
        for (const std::string& key : flavour_.pictureKeys)
            values.push_back({key, picture.toStdString(), true});
        WriteGSettings(flavour_.schema, values);
    }

    // Empty while the screen's size is unknown: the bitmap then goes as it is.
    std::optional<QImage> ComposedScreen(const std::filesystem::path& bitmapFile,
                                         Placement placement) const {
        const ScreenSize size = PrimaryScreenSize();
        if (size.width <= 0 || size.height <= 0) return std::nullopt;
        const QImage bitmap = ReadBitmapFile(bitmapFile);
        if (bitmap.isNull()) {
            throw std::runtime_error(
                QCoreApplication::translate("Desktop",
                                            "Das Hintergrundbild \"%1\" lässt sich nicht lesen.")
                    .arg(PathText(bitmapFile))
                    .toStdString());
        }
        const QRect screen(0, 0, size.width, size.height);
        return ComposeScreen(bitmap, screen.size(), {screen}, placement, BareColour());
    }

    GSettingsFlavour flavour_;
};

}  // namespace

std::unique_ptr<Desktop> CreateGnomeDesktop() {
    return std::make_unique<GSettingsDesktop>(GSettingsFlavour{
        "org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true, true});
}

std::unique_ptr<Desktop> CreateCinnamonDesktop() {
    return std::make_unique<GSettingsDesktop>(
        GSettingsFlavour{"org.cinnamon.desktop.background", {"picture-uri"}, true});
}

std::unique_ptr<Desktop> CreateMateDesktop() {
    return std::make_unique<GSettingsDesktop>(
        GSettingsFlavour{"org.mate.background", {"picture-filename"}, false});
}

}  // namespace platform::detail
