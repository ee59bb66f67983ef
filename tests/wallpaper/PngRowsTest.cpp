// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PngRows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// A one-to-one mixing of 16-bit values, so that the picture hardly compresses.
quint16 Scramble(unsigned value, unsigned key) {
    value = (value * key) & 0xFFFF;
    value ^= value >> 7;
    return quint16(value * 40503u);
}

// Every 16-bit value in each colour channel once, 256 × 256 pixels; alpha counting up by
// columns.
QImage EverySixteenBitValue(QImage::Format format) {
    QImage picture(256, 256, format);
    for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<QRgba64*>(picture.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            const quint16 value = quint16(y * 256 + x);
            row[x] = QRgba64::fromRgba64(
                Scramble(value, 1), Scramble(value, 30011), Scramble(value, 257),
                format == QImage::Format_RGBA64 ? quint16(x * 257 + y) : quint16(65535));
        }
    }
    return picture;
}

QImage BusyPicture(QImage::Format format) {
    QImage picture(301, 203, format);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(
                x, y,
                qRgba((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256, (x + 2 * y) % 256));
        }
    }
    return picture;
}

class PngRowsTest : public ::testing::Test {
  protected:
    QString Save(const QString& name, const QImage& picture) {
        const QString path = temp.path() + "/" + name;
        EXPECT_TRUE(picture.save(path, "png")) << path.toStdString();
        return path;
    }
    // ImageMagick's PNGs carry gamma and chromaticity chunks, which Qt's reader only
    // notes; empty when convert is missing.
    QString Convert(const QString& name, const QStringList& options) {
        const QString path = temp.path() + "/" + name;
        QProcess convert;
        convert.start("convert", options + QStringList{path});
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0) return {};
        return path;
    }

    QTemporaryDir temp;
};

// The rows are those of the picture QImageReader decodes whole and QImage converts to
// 32 bits, also when rows are skipped or asked for twice.
TEST_F(PngRowsTest, RowsEqualQtsDecodedPicture) {
    const struct {
        const char* name;
        QString path;
        bool alpha;
    } cases[] = {
        {"rgb8", Save("rgb8.png", BusyPicture(QImage::Format_RGB32)), false},
        {"rgba8", Save("rgba8.png", BusyPicture(QImage::Format_ARGB32)), true},
        {"rgb16", Save("rgb16.png", EverySixteenBitValue(QImage::Format_RGBX64)), false},
        {"rgba16", Save("rgba16.png", EverySixteenBitValue(QImage::Format_RGBA64)), true},
        {"magick16", Convert("magick16.png", {"-seed", "5", "-size", "120x90", "plasma:fractal"}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.isEmpty()) continue;  // no ImageMagick
        QImage whole = QImageReader(c.path, "png").read();
        ASSERT_FALSE(whole.isNull());
        whole.convertTo(c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);

        PngRows rows(c.path);
        ASSERT_TRUE(rows.IsReadable());
        EXPECT_EQ(rows.Size(), whole.size());
        EXPECT_EQ(rows.HasAlpha(), c.alpha);
        const size_t rowBytes = size_t(whole.width()) * sizeof(QRgb);
        for (int y = 0; y < whole.height(); y += 1 + y % 3) {
            for (int again = 0; again < 2; ++again) {
                ASSERT_EQ(std::memcmp(rows.Row(y), whole.constScanLine(y), rowBytes), 0)
                    << "row " << y;
            }
        }
    }
}

// Kinds whose conversion Qt does its own way stay with Qt's reader.
TEST_F(PngRowsTest, OtherKindsAreLeftToQt) {
    QImage palette = BusyPicture(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    const QString paths[] = {
        Save("grey.png",
             BusyPicture(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8)),
        Save("grey16.png", EverySixteenBitValue(QImage::Format_RGBX64)
                               .convertToFormat(QImage::Format_Grayscale16)),
        Save("palette.png", palette),
        Convert("interlaced.png", {"-size", "40x30", "plasma:fractal", "-interlace", "PNG"}),
        Convert("transparentColour.png",
                {"-size", "40x30", "xc:red", "-transparent", "red", "-define", "png:color-type=2"}),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        if (path.isEmpty()) continue;  // no ImageMagick
        EXPECT_FALSE(PngRows(path).IsReadable());
    }
}

// A file cut short fails at the first row it lacks, naming the file; one that is no PNG
// fails at once.
TEST_F(PngRowsTest, DamagedFilesFailNamingTheFile) {
    const QString whole = Save("whole.png", EverySixteenBitValue(QImage::Format_RGBX64));
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString cut = temp.path() + "/cut.png";
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(bytes.left(bytes.size() / 2));
    target.close();

    PngRows rows(cut);
    ASSERT_TRUE(rows.IsReadable());
    EXPECT_NO_THROW(rows.Row(0));
    try {
        rows.Row(255);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(cut)) << error.what();
    }

    const QString garbage = temp.path() + "/garbage.png";
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(500, 'x'));
    file.close();
    EXPECT_THROW(PngRows{garbage}, std::runtime_error);
    EXPECT_THROW(PngRows{temp.path() + "/missing.png"}, std::runtime_error);
}

}  // namespace
