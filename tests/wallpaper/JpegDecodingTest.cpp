// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImageReader>
#include <QImageWriter>
#include <QProcess>

#include "WallpaperTestSupport.h"
#include "wallpaper/ApplyWallpaper.h"

namespace {

// Busy content at an odd size, so that every block edge and the smoothing of the
// colour planes show.
QImage BusyPicture() {
    QImage picture(301, 203, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        }
    }
    return picture;
}

class JpegDecodingTest : public WallpaperTest, public ::testing::WithParamInterface<const char*> {
  protected:
    QString MakeJpeg(const QString& kind) {
        const QString path = temp.path() + "/" + kind + ".jpg";
        if (kind == "cmyk" || kind == "fullChroma") {
            const QString png = Picture("source.png", BusyPicture());
            const QStringList options =
                kind == "cmyk" ? QStringList{"-colorspace", "CMYK"}
                               : QStringList{"-sampling-factor", "1x1", "-quality", "95"};
            QProcess convert;
            convert.start("convert", QStringList{png} + options + QStringList{path});
            if (!convert.waitForFinished(30000) || convert.exitCode() != 0) return {};
            return path;
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(85);
        writer.setProgressiveScanWrite(kind == "progressive");
        EXPECT_TRUE(writer.write(kind == "grey"
                                     ? BusyPicture().convertToFormat(QImage::Format_Grayscale8)
                                     : BusyPicture()));
        return path;
    }

    QImage Apply(const QString& path, int alignment, int stretch) {
        ApplyWallpaper(path, 0x00123456, alignment, stretch);
        return desktop.shown.convertToFormat(QImage::Format_RGB32);
    }
};

// The JPEG drawn straight from the file gives the same bitmap, pixel for pixel, as the
// picture Qt's reader decodes whole: reduced, enlarged by one column, and unchanged.
TEST_P(JpegDecodingTest, SameBitmapAsTheWholeDecodedPicture) {
    const QString jpeg = MakeJpeg(GetParam());
    if (jpeg.isEmpty()) GTEST_SKIP() << "ImageMagick's convert is missing";
    QImageReader reader(jpeg, "jpeg");
    const QImage whole = reader.read();
    ASSERT_FALSE(whole.isNull());
    const QString png = Picture("whole.png", whole);

    struct Layout {
        int width, height, alignment, stretch;
    };
    const Layout layouts[] = {
        {200, 150, AlignCentre, NotStretched},  // reduced, then one column wider
        {640, 480, AlignCentre, KeepAspect},    // enlarged
        {200, 150, AlignLeft, FillDesktop},     // the picture itself
        {12, 9, AlignTile, NotStretched},       // every 25th row: whole block rows skipped
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.stretch);
        SetScreen(layout.width, layout.height);
        const QImage fromJpeg = Apply(jpeg, layout.alignment, layout.stretch);
        const QImage fromWhole = Apply(png, layout.alignment, layout.stretch);
        ASSERT_FALSE(fromJpeg.isNull());
        EXPECT_TRUE(fromJpeg == fromWhole);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecodingTest,
                         ::testing::Values("colour", "fullChroma", "grey", "progressive", "cmyk"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
