// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <vector>

#include "WallpaperTestSupport.h"
#include "wallpaper/ApplyWallpaper.h"

namespace {

constexpr quint32 kBackground = 0x00336699;  // red 0x99, green 0x66, blue 0x33
const QRgb kBackgroundPixel = qRgb(0x99, 0x66, 0x33);
const QRgb kBlue = qRgb(0, 0, 255), kRed = qRgb(255, 0, 0), kWhite = qRgb(255, 255, 255),
           kLime = qRgb(0, 255, 0);

std::vector<QRgb> Row(const QImage& image) {
    std::vector<QRgb> row;
    for (int x = 0; x < image.width(); ++x) row.push_back(image.pixel(x, 0));
    return row;
}

class TransparencyTest : public WallpaperTest {
  protected:
    // The bitmap as written, with the picture itself as its content; the desktop must
    // have been handed the same opaque pixels.
    QImage Applied(const QString& picture) {
        ApplyWallpaper(picture, kBackground, AlignLeft, FillDesktop);
        EXPECT_FALSE(desktop.shown.hasAlphaChannel());
        EXPECT_EQ(desktop.handedPixels, desktop.shown.convertToFormat(QImage::Format_RGB32));
        return desktop.shown;
    }
};

// Hidden colour values under transparent pixels never show: the picture stores
// its transparent half as red. Both kinds of PNG: 8-bit RGBA (read row by row) and a
// palette with transparency (read by Qt's reader).
TEST_F(TransparencyTest, PngPixelsAreLaidOverTheBackgroundColour) {
    const QRgb colours[] = {kBlue, qRgba(255, 0, 0, 0), qRgba(255, 255, 255, 128)};
    QImage rgba(4, 1, QImage::Format_ARGB32);
    QImage palette(4, 1, QImage::Format_Indexed8);
    palette.setColorTable({colours[0], colours[1], colours[2]});
    const int pixels[] = {0, 1, 2, 1};
    for (int x = 0; x < 4; ++x) {
        rgba.setPixel(x, 0, colours[pixels[x]]);
        palette.setPixel(x, 0, uint(pixels[x]));
    }
    for (const QImage& picture : {rgba, palette}) {
        SCOPED_TRACE(picture.format());
        const QImage bitmap = Applied(Picture("half.png", picture));
        ASSERT_EQ(bitmap.size(), QSize(4, 1));
        EXPECT_EQ(bitmap.pixel(0, 0), kBlue);
        EXPECT_EQ(bitmap.pixel(1, 0), kBackgroundPixel);
        EXPECT_EQ(bitmap.pixel(3, 0), kBackgroundPixel);
        // Half of white, half of the background colour.
        const QRgb half = bitmap.pixel(2, 0);
        EXPECT_NEAR(qRed(half), (255 + 0x99) / 2.0, 1.0);
        EXPECT_NEAR(qGreen(half), (255 + 0x66) / 2.0, 1.0);
        EXPECT_NEAR(qBlue(half), (255 + 0x33) / 2.0, 1.0);
    }
}

// GIF codes for one row of pixels of a four-colour table: the minimum code size 2 gives
// clear 4 and end 5; a clear before every second pixel keeps every code 3 bits wide.
QByteArray LzwData(const std::vector<int>& pixels) {
    std::vector<int> codes;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(pixels[i]);
    }
    codes.push_back(5);
    QByteArray bytes;
    quint32 bits = 0;
    int pending = 0;
    for (const int code : codes) {
        bits |= quint32(code) << pending;
        for (pending += 3; pending >= 8; pending -= 8, bits >>= 8) bytes.append(char(bits & 0xFF));
    }
    if (pending > 0) bytes.append(char(bits & 0xFF));
    return bytes;
}

void AppendWord(QByteArray& bytes, int value) {
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// A GIF89a of one row whose index 1 is transparent (a graphic control extension); its
// four colours form a global table with the given background index, or a table of the
// image alone, which leaves the GIF without a background colour.
QByteArray OneRowGif(const std::vector<QRgb>& colours, bool globalTable, int backgroundIndex,
                     const std::vector<int>& pixels) {
    QByteArray table;
    for (const QRgb colour : colours) {
        table.append(char(qRed(colour)));
        table.append(char(qGreen(colour)));
        table.append(char(qBlue(colour)));
    }
    QByteArray gif("GIF89a");
    AppendWord(gif, int(pixels.size()));
    AppendWord(gif, 1);
    gif.append(char(globalTable ? 0x81 : 0x00));
    gif.append(char(backgroundIndex));
    gif.append('\0');
    if (globalTable) gif.append(table);
    gif.append(
        QByteArray::fromHex("21f904010000"
                            "0100"));
    gif.append(char(0x2C));
    AppendWord(gif, 0);
    AppendWord(gif, 0);
    AppendWord(gif, int(pixels.size()));
    AppendWord(gif, 1);
    gif.append(char(globalTable ? 0x00 : 0x81));
    if (!globalTable) gif.append(table);
    const QByteArray data = LzwData(pixels);
    gif.append(char(2));
    gif.append(char(data.size()));
    gif.append(data);
    gif.append('\0');
    gif.append(char(0x3B));
    return gif;
}

// Transparent GIF pixels show the GIF's own background colour, not the table colour of
// the transparent index; a GIF without one shows the settings' background colour.
TEST_F(TransparencyTest, GifPixelsShowTheGifsBackgroundColour) {
    const std::vector<QRgb> colours = {kBlue, kRed, kWhite, kLime};
    const std::vector<int> pixels = {0, 1, 2, 1, 3};
    const struct {
        const char* what;
        bool globalTable;
        int backgroundIndex;
        QRgb shown;
    } cases[] = {
        {"its background colour", true, 3, kLime},
        {"background index on the transparent colour itself", true, 1, kRed},
        {"no global table: no background colour", false, 3, kBackgroundPixel},
        {"background index beyond the table", true, 9, kBackgroundPixel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString gif =
            WriteFile("picture.gif", OneRowGif(colours, c.globalTable, c.backgroundIndex, pixels));
        const QImage bitmap = Applied(gif);
        EXPECT_EQ(Row(bitmap), (std::vector<QRgb>{kBlue, c.shown, kWhite, c.shown, kLime}));
    }
}

}  // namespace
