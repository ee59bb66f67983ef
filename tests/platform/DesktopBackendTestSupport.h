// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Desktop.h"
#include "support/TestFiles.h"

// The values the program writes for each way of showing, and the bitmap in a folder
// whose name needs quoting (a blank, an apostrophe, a double quote).
struct PlacementValues {
    const char* name;
    const char* style;
    const char* tile;
};

inline const PlacementValues kPlacementValues[] = {
    {"centred", "0", "0"},
    {"stretched", "2", "0"},
    {"tiled", "0", "1"},
    {"tiledWhenStretched", "2", "1"},
};

class BackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        folder = temp.path() + "/it's a \"folder\"";
        ASSERT_TRUE(QDir().mkpath(folder));
        bitmap = folder + "/Wallpaper.bmp";
    }

    // Writes a new bitmap (its width tells changes apart) and shows it.
    void Change(platform::Desktop& desktop, const PlacementValues& values, int width = 32) {
        ASSERT_TRUE(QuadrantBitmap(width, 16).save(bitmap, "bmp"));
        desktop.WriteWallpaperStyle(values.style);
        desktop.WriteTileWallpaper(values.tile);
        desktop.ShowWallpaper(FsPath(bitmap));
    }

    // The file a desktop was handed must be a fresh name beside the bitmap, holding it.
    void ExpectFreshCopy(const QString& handed) const { ExpectFreshCopyOf(handed, bitmap); }
    void ExpectFreshCopyOf(const QString& handed, const QString& original) const {
        EXPECT_NE(QFileInfo(handed).fileName(), QFileInfo(original).fileName());
        EXPECT_EQ(QFileInfo(handed).absolutePath(), QFileInfo(original).absolutePath());
        EXPECT_EQ(testsupport::FileBytes(handed), testsupport::FileBytes(original));
    }

    // Two monitors' bitmaps saved as a change saves them: a red one for DP-1 at the left,
    // lower down, and a blue one for the primary DP-2 at its right (Wallpaper.bmp).
    std::vector<platform::MonitorBitmap> SaveTwoMonitorBitmaps() {
        leftBitmap = folder + "/Wallpaper.DP-1.bmp";
        leftPixels = QImage(40, 20, QImage::Format_RGB32);
        leftPixels.fill(Qt::red);
        rightPixels = QImage(60, 50, QImage::Format_RGB32);
        rightPixels.fill(Qt::blue);
        EXPECT_TRUE(leftPixels.save(leftBitmap, "bmp") && rightPixels.save(bitmap, "bmp"));
        const auto monitorBitmap = [](const char* name, platform::ScreenArea area, bool primary,
                                      const QString& file, const QImage& image) {
            platform::MonitorBitmap each;
            each.monitor.name = name;
            each.monitor.area = area;
            each.monitor.primary = primary;
            each.file = FsPath(file);
            each.pixels = {image.width(), image.height(), image.bytesPerLine(),
                           reinterpret_cast<const std::uint32_t*>(image.constBits())};
            return each;
        };
        return {monitorBitmap("DP-1", {0, 30, 40, 20}, false, leftBitmap, leftPixels),
                monitorBitmap("DP-2", {40, 0, 60, 50}, true, bitmap, rightPixels)};
    }

    QStringList FolderFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir temp;
    QString folder;
    QString bitmap;
    QString leftBitmap;
    QImage leftPixels;
    QImage rightPixels;
};
