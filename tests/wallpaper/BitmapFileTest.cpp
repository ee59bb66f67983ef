// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/BitmapFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

namespace {

QByteArray WrittenByQt(const QImage& bitmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(bitmap));
    return bytes;
}

QByteArray WrittenHere(const QImage& bitmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteBitmapFile(bitmap, buffer));
    return bytes;
}

QImage Busy(int width, int height, QImage::Format format) {
    QImage bitmap(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.setPixel(x, y, qRgba(x * 37 % 256, y * 11 % 256, (x ^ y) % 256, (x + y) % 256));
        }
    }
    return bitmap;
}

// Runs of equal rows, each run's last row differing from the next run only in its last
// pixel.
QImage RepeatedRows(int width, int height, int run) {
    QImage bitmap(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, qRgb(x % 256, 7, 9));
        bitmap.setPixel(width - 1, y, qRgb(0, y / run % 256, 0));
    }
    return bitmap;
}

// The same bytes as Qt's writer: every row padding, several blocks of rows, the alpha
// channel left out, the resolution carried over, rows repeated within and across blocks.
TEST(BitmapFile, SameBytesAsQtsWriter) {
    QImage withResolution = Busy(7, 5, QImage::Format_RGB32);
    withResolution.setDotsPerMeterX(2835);
    withResolution.setDotsPerMeterY(5669);
    const struct {
        const char* name;
        QImage bitmap;
    } cases[] = {
        {"width 1", Busy(1, 3, QImage::Format_RGB32)},
        {"width 2", Busy(2, 3, QImage::Format_RGB32)},
        {"width 3", Busy(3, 3, QImage::Format_RGB32)},
        {"width 4", Busy(4, 3, QImage::Format_RGB32)},
        {"many blocks", Busy(1921, 400, QImage::Format_RGB32)},
        {"row wider than a block", Busy(100000, 2, QImage::Format_RGB32)},
        {"alpha", Busy(33, 17, QImage::Format_ARGB32)},
        {"resolution", withResolution},
        {"repeated rows across blocks", RepeatedRows(1921, 400, 23)},
        {"repeated rows wider than a block", RepeatedRows(100000, 5, 2)},
        {"every row the same", RepeatedRows(5, 9, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(WrittenHere(c.bitmap) == WrittenByQt(c.bitmap));
    }
}

TEST(BitmapFile, RefusedWriteIsReported) {
    QBuffer closed;
    EXPECT_FALSE(WriteBitmapFile(Busy(4, 4, QImage::Format_RGB32), closed));
}

}  // namespace
