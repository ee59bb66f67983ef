// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>

#include "platform/linux/DesktopBackends.h"

namespace platform::detail {
namespace {

class SwayDesktop : public MonitorFilesDesktop {
  public:
    std::vector<Monitor> MonitorsForChange() override { return SwayMonitorsForChange(); }

  protected:
    // All outputs in one swaymsg call: its commands apart at ";".
    void ShowMonitorFiles(const std::vector<MonitorBitmap>& bitmaps,
                          const std::vector<std::filesystem::path>& copies) override {
        QStringList commands;
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            if (i > 0) commands << ";";
            commands << OutputBackground(
                BackslashQuoted(QString::fromStdString(bitmaps[i].monitor.name), u'"'), copies[i],
                CurrentPlacement());
        }
        RunTool("swaymsg", commands);
    }

    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        ShowUnderFreshName(bitmapFile, [&](const std::filesystem::path& copy) {
            RunTool("swaymsg", OutputBackground("*", copy, placement));
        });
    }

  private:
    QStringList OutputBackground(const QString& output, const std::filesystem::path& file,
                                 Placement placement) const {
        // sway joins swaymsg's arguments into one command line and splits it again at
        // blanks, so the path travels in double quotes.
        QStringList command = {"output", output, "bg", BackslashQuoted(PathText(file), u'"'),
                               ByPlacement<QString>(placement, "center", "stretch", "tile")};
        // Without a colour sway paints the bare rows in its own grey.
        if (BackgroundColour()) command << BackgroundColour()->name();
        return command;
    }
};

}  // namespace

std::unique_ptr<Desktop> CreateSwayDesktop() {
    return std::make_unique<SwayDesktop>();
}

}  // namespace platform::detail
