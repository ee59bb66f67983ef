// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Screen.h"
#include "settings/AppPaths.h"
#include "support/TestAppPaths.h"
#include "support/TestFiles.h"

// Records what ApplyWallpaper tells the desktop, in order; the bitmap is read at the
// moment it is shown, so a test sees whether it was saved before.
class RecordingDesktop : public platform::Desktop {
  public:
    void WriteWallpaperStyle(const std::string& value) override {
        calls.push_back("WallpaperStyle=" + value);
    }
    void WriteTileWallpaper(const std::string& value) override {
        calls.push_back("TileWallpaper=" + value);
    }
    void WriteBackgroundColour(std::uint32_t rgb) override { colour = rgb; }
    void ShowWallpaper(const std::filesystem::path& bitmapFile) override {
        calls.push_back("show " + bitmapFile.string());
        shown = QImage(QString::fromStdString(bitmapFile.string()), "bmp");
    }

    void ShowRenderedWallpaper(const std::filesystem::path& bitmapFile,
                               const platform::BitmapPixels& pixels,
                               const std::function<void()>& waitForFile) override {
        waitForFile();
        handedPixels = QImage(reinterpret_cast<const uchar*>(pixels.rows), pixels.width,
                              pixels.height, qsizetype(pixels.bytesPerLine), QImage::Format_RGB32)
                           .copy();
        ShowWallpaper(bitmapFile);
    }

    std::vector<std::string> calls;
    std::optional<std::uint32_t> colour;  // the desktop's colour, kept apart from `calls`
    QImage shown;                         // the bitmap file as it was when shown
    QImage handedPixels;                  // the pixels handed over with it
};

// A picture whose every pixel tells its own coordinates (up to 4095): x in red plus the
// high nibble of blue, y in green plus the low nibble of blue.
// The file `name` in `folder` with `bytes`; its path.
inline QString WriteInto(const QTemporaryDir& folder, const QString& name,
                         const QByteArray& bytes) {
    const QString path = folder.path() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

inline QImage CoordinatePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
        }
    }
    return picture;
}

inline QPoint SourceOf(QRgb pixel) {
    return QPoint(qRed(pixel) | (qBlue(pixel) >> 4) << 8, qGreen(pixel) | (qBlue(pixel) & 0xF)
                                                                              << 8);
}

// A JPEG of 8 × 8 pixels whose header claims `width` × `height`; a progressive one has
// several scans.
// An uncompressed grey TIFF header that claims width × height pixels and holds none.
inline QByteArray TiffClaiming(quint32 width, quint32 height) {
    QByteArray bytes("II*\0", 4);
    const auto add = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i) bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    add(8, 4);  // the directory follows the header
    const quint16 entries[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                  {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    const quint32 values[] = {width, height, 8, 1, 1, 200, 1, height, width * height};
    add(std::size(entries), 2);
    for (size_t i = 0; i < std::size(entries); ++i) {
        add(entries[i][0], 2);
        add(entries[i][1], 2);
        add(1, 4);
        add(values[i], 4);
    }
    add(0, 4);
    return bytes;
}

inline QByteArray JpegClaiming(int width, int height, bool progressive = false) {
    QImage tiny(8, 8, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(tiny)) return {};
    const qsizetype sof = bytes.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    if (sof < 0) return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// Program folders in a temporary folder, the recording desktop, and a fixed screen.
class WallpaperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        testsupport::UseTestAppPaths(temp.path() + "/");
        platform::SetDesktopForTesting(&desktop);
        SetScreen(1920, 1080);
    }
    void TearDown() override {
        platform::SetDesktopForTesting(nullptr);
        platform::OverridePrimaryScreenSize(std::nullopt);
    }

    static void SetScreen(int width, int height) {
        platform::OverridePrimaryScreenSize(platform::ScreenSize{width, height});
    }
    QString BitmapPath() const { return temp.path() + "/Wallpaper.bmp"; }
    QString Picture(const QString& name, const QImage& image, const char* format = "png") const {
        const QString path = temp.path() + "/" + name;
        EXPECT_TRUE(image.save(path, format, 100)) << path.toStdString();
        return path;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        return WriteInto(temp, name, bytes);
    }

    QTemporaryDir temp;
    RecordingDesktop desktop;
};
