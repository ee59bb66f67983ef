// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "PlatformTestSupport.h"
#include "platform/Desktop.h"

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
    void ExpectFreshCopy(const QString& handed) const {
        EXPECT_NE(QFileInfo(handed).fileName(), "Wallpaper.bmp");
        EXPECT_EQ(QFileInfo(handed).absolutePath(), QFileInfo(bitmap).absolutePath());
        EXPECT_EQ(FileBytes(handed), FileBytes(bitmap));
    }

    QStringList FolderFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir temp;
    QString folder;
    QString bitmap;
};
