// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/ApplyWallpaper.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRect>
#include <stdexcept>

#include "WallpaperTestSupport.h"
#include "support/TestFiles.h"
#include "wallpaper/Colour.h"

namespace {

// Must stay in step with kBackgroundPixel below, which is how this value appears in the bitmap.
constexpr quint32 kBackground = 0x00336699;  // red 0x99, green 0x66, blue 0x33
// Every bitmap pixel outside the placed picture must equal exactly this.
const QRgb kBackgroundPixel = qRgb(0x99, 0x66, 0x33);

// Left, top, right, bottom, with right and bottom exclusive.
QRect Span(int left, int top, int right, int bottom) {
    // QRect takes width and height, so the exclusive right and bottom become sizes: Span(12, 0,
    // 28, 10) has width 16, and its right() is then 27.
    return QRect(left, top, right - left, bottom - top);
}

// One layout case: picture and screen sizes, the stretch and alignment passed to ApplyWallpaper,
// the expected bitmap size, and the desktop values, with tile written before style.
struct LayoutCase {
    const char* name;
    QSize picture;
    QSize screen;
    int stretch;
    int alignment;
    QSize bitmap;
    QRect placed;      // where the picture lands in the bitmap; empty: nowhere
    const char* tile;  // value written, or nullptr when none
    const char* style;
};

// gtest calls PrintTo to describe a parameter in failure output; printing only the name keeps the
// sizes and rects out of it.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// With KeepAspect and AlignRight it becomes 40 × 26 (40 ÷ 1.5 = 26.67, rounded down), placed at
// the top.
const QSize kWide(15, 10);   // wider than the 40 × 30 screen's aspect ratio
// Scaled to the screen's height it becomes 20 × 30; padded to the screen's aspect with AlignLeft
// it gives a 20 × 15 bitmap.
const QSize kTall(10, 15);   // narrower
const QSize kLarge(60, 20);  // larger than the screen: reduced with s = 1.5 to 40 × 13
// The screen of most cases; its 4:3 aspect decides which pictures count as wider or narrower.
const QSize kSmall(40, 30);
// Tests that never call SetScreen expect bitmaps of this size.
const QSize kFullHd(1920, 1080);

// NotStretched gives a bitmap as wide as the screen and as high as the picture (15 × 10 on 40
// gives 40 × 10); AlignTile gives the picture alone, as does a picture larger than the screen,
// whatever the alignment. KeepAspect with AlignLeft pads to the screen's aspect (15 × 10 gives 15
// × 11, from 11.25); AlignRight and AlignCentre scale to the screen. FillDesktop keeps the
// picture's own size, even 60 × 20. An unknown alignment writes no TileWallpaper, an unknown
// stretch no WallpaperStyle, and only the low eight bits of either are read.
const LayoutCase kLayoutCases[] = {
    {"NotStretchedLeft",
     kWide,
     kSmall,
     NotStretched,
     AlignLeft,
     {40, 10},
     Span(0, 0, 15, 10),
     "0",
     "0"},
    {"NotStretchedRight",
     kWide,
     kSmall,
     NotStretched,
     AlignRight,
     {40, 10},
     Span(25, 0, 40, 10),
     "0",
     "0"},
    {"NotStretchedCentreOddMarginOneWider",
     kWide,
     kSmall,
     NotStretched,
     AlignCentre,
     {40, 10},
     Span(12, 0, 28, 10),
     "0",
     "0"},
    {"NotStretchedCentreEvenMargin",
     kTall,
     kSmall,
     NotStretched,
     AlignCentre,
     {40, 15},
     Span(15, 0, 25, 15),
     "0",
     "0"},
    {"NotStretchedTile",
     kWide,
     kSmall,
     NotStretched,
     AlignTile,
     {15, 10},
     Span(0, 0, 15, 10),
     "1",
     "0"},
    {"NotStretchedLeftReduced",
     kLarge,
     kSmall,
     NotStretched,
     AlignLeft,
     {40, 13},
     Span(0, 0, 40, 13),
     "0",
     "0"},
    {"NotStretchedRightReduced",
     kLarge,
     kSmall,
     NotStretched,
     AlignRight,
     {40, 13},
     Span(0, 0, 40, 13),
     "0",
     "0"},
    {"NotStretchedCentreReduced",
     kLarge,
     kSmall,
     NotStretched,
     AlignCentre,
     {40, 13},
     Span(0, 0, 40, 13),
     "0",
     "0"},
    {"NotStretchedTileReduced",
     kLarge,
     kSmall,
     NotStretched,
     AlignTile,
     {40, 13},
     Span(0, 0, 40, 13),
     "1",
     "0"},
    {"NotStretchedUnknownAlignmentIsBackgroundOnly",
     kWide,
     kSmall,
     NotStretched,
     7,
     {15, 10},
     QRect(),
     nullptr,
     "0"},
    {"KeepAspectLeftWiderPadsRows",
     kWide,
     kSmall,
     KeepAspect,
     AlignLeft,
     {15, 11},
     Span(0, 0, 15, 10),
     "0",
     "2"},
    {"KeepAspectLeftNarrowerPadsColumns",
     kTall,
     kSmall,
     KeepAspect,
     AlignLeft,
     {20, 15},
     Span(0, 0, 10, 15),
     "0",
     "2"},
    {"KeepAspectRightWiderAtTop",
     kWide,
     kSmall,
     KeepAspect,
     AlignRight,
     {40, 30},
     Span(0, 0, 40, 26),
     "0",
     "2"},
    {"KeepAspectRightNarrowerAtRight",
     kTall,
     kSmall,
     KeepAspect,
     AlignRight,
     {40, 30},
     Span(20, 0, 40, 30),
     "0",
     "2"},
    {"KeepAspectCentreWider",
     kWide,
     kSmall,
     KeepAspect,
     AlignCentre,
     {40, 30},
     Span(0, 2, 40, 28),
     "0",
     "2"},
    {"KeepAspectCentreNarrower",
     kTall,
     kSmall,
     KeepAspect,
     AlignCentre,
     {40, 30},
     Span(10, 0, 30, 30),
     "0",
     "2"},
    {"KeepAspectTile",
     kWide,
     kSmall,
     KeepAspect,
     AlignTile,
     {15, 10},
     Span(0, 0, 15, 10),
     "1",
     "2"},
    {"KeepAspectUnknownAlignment",
     kWide,
     kSmall,
     KeepAspect,
     9,
     {15, 10},
     Span(0, 0, 15, 10),
     nullptr,
     "2"},
    {"FillDesktopLeft",
     kWide,
     kSmall,
     FillDesktop,
     AlignLeft,
     {15, 10},
     Span(0, 0, 15, 10),
     "0",
     "2"},
    {"FillDesktopRight",
     kLarge,
     kSmall,
     FillDesktop,
     AlignRight,
     {60, 20},
     Span(0, 0, 60, 20),
     "0",
     "2"},
    {"FillDesktopCentre",
     kWide,
     kSmall,
     FillDesktop,
     AlignCentre,
     {15, 10},
     Span(0, 0, 15, 10),
     "0",
     "2"},
    {"FillDesktopTile",
     kWide,
     kSmall,
     FillDesktop,
     AlignTile,
     {15, 10},
     Span(0, 0, 15, 10),
     "1",
     "2"},
    {"UnknownStretchWritesNoStyle",
     kWide,
     kSmall,
     5,
     AlignCentre,
     {15, 10},
     Span(0, 0, 15, 10),
     "0",
     nullptr},
    {"OnlyLowEightBitsCount",
     kWide,
     kSmall,
     0x300 | NotStretched,
     0x100 | AlignCentre,
     {40, 10},
     Span(12, 0, 28, 10),
     "0",
     "0"},
    // 1001 pixels centred on 1920: the odd margin 919 puts it into columns 459 to 1460.
    {"CentredOddWidthOnFullHd",
     {1001, 40},
     kFullHd,
     NotStretched,
     AlignCentre,
     {1920, 40},
     Span(459, 0, 1461, 40),
     "0",
     "0"},
    {"EqualAspectKeptUnchanged",
     {960, 540},
     kFullHd,
     KeepAspect,
     AlignLeft,
     {960, 540},
     Span(0, 0, 960, 540),
     "0",
     "2"},
    {"ScreenSizedNotScaled", kFullHd, kFullHd, NotStretched, AlignTile, kFullHd,
     Span(0, 0, 1920, 1080), "1", "0"},
    // Sizes from ratios that floating-point division made one pixel short.
    {"ReducedToTheFullScreenWidth",
     {1924, 100},
     kFullHd,
     NotStretched,
     AlignRight,
     {1920, 99},
     Span(0, 0, 1920, 99),
     "0",
     "0"},
    {"KeepAspectRightToTheFullHeight",
     {11, 99},
     kFullHd,
     KeepAspect,
     AlignRight,
     kFullHd,
     Span(1800, 0, 1920, 1080),
     "0",
     "2"},
    {"KeepAspectLeftPaddedToTheScreensAspect",
     {20, 18},
     kFullHd,
     KeepAspect,
     AlignLeft,
     {32, 18},
     Span(0, 0, 20, 18),
     "0",
     "2"},
};

// Runs WritesBitmapAndValues once for each entry of kLayoutCases, with the WallpaperTest fixture
// set up around each run.
class LayoutTest : public WallpaperTest, public ::testing::WithParamInterface<LayoutCase> {};

// Inside `placed` every pixel must come from the picture: copied one to one when the
// sizes agree, otherwise sampled in order with the picture's corners at the corners.
void ExpectPlacedPicture(const QImage& bitmap, const QRect& placed, const QSize& picture) {
    // Centred cases with an odd margin place the picture one column wider than it is (16 for 15),
    // so they take the sampled path below and not the one-to-one one.
    const bool unscaled = placed.size() == picture;
    // Rows run to bottom() inclusive; for an empty QRect bottom() is below top(), so cases where
    // the picture lands nowhere skip the loop.
    for (int y = placed.top(); y <= placed.bottom(); ++y) {
        int previousX = -1;
        // The source row of a row's first pixel is the reference: every pixel in that row must
        // come from the same picture row.
        const int rowY = SourceOf(bitmap.pixel(placed.left(), y)).y();
        for (int x = placed.left(); x <= placed.right(); ++x) {
            const QPoint source = SourceOf(bitmap.pixel(x, y));
            if (unscaled) {
                ASSERT_EQ(source, QPoint(x - placed.left(), y - placed.top())) << x << "," << y;
                continue;
            }
            // For a scaled picture each source must lie inside the picture and x must never
            // decrease along a row, which allows repeated columns but no reversed or shuffled
            // ones.
            ASSERT_TRUE(QRect(QPoint(0, 0), picture).contains(source)) << x << "," << y;
            ASSERT_EQ(source.y(), rowY) << x << "," << y;
            ASSERT_GE(source.x(), previousX) << x << "," << y;
            previousX = source.x();
        }
    }
    // Empty placements have no corners, and unscaled ones were already checked pixel by pixel.
    if (unscaled || placed.isEmpty()) return;
    // The first and last placed pixels must map to the picture's corners, so the scaling neither
    // crops nor shifts it.
    EXPECT_EQ(SourceOf(bitmap.pixel(placed.topLeft())), QPoint(0, 0));
    EXPECT_EQ(SourceOf(bitmap.pixel(placed.bottomRight())),
              QPoint(picture.width() - 1, picture.height() - 1));
}

// One ApplyWallpaper call per case on its own screen size, then checks of the recorded desktop
// calls, the shown bitmap, the placed pixels and the background everywhere else.
TEST_P(LayoutTest, WritesBitmapAndValues) {
    const LayoutCase& c = GetParam();
    SetScreen(c.screen.width(), c.screen.height());
    const QString picture =
        Picture("picture.png", CoordinatePicture(c.picture.width(), c.picture.height()));

    // The argument order is alignment then stretch, the reverse of the table's fields.
    ApplyWallpaper(picture, kBackground, c.alignment, c.stretch);

    // Values are expected before the show call, tile before style; a value a case leaves null must
    // not be written at all.
    std::vector<std::string> expected;
    if (c.tile) expected.push_back(std::string("TileWallpaper=") + c.tile);
    if (c.style) expected.push_back(std::string("WallpaperStyle=") + c.style);
    expected.push_back("show " + BitmapPath().toStdString());
    EXPECT_EQ(desktop.calls, expected);

    const QImage& bitmap = desktop.shown;
    ASSERT_EQ(bitmap.size(), c.bitmap);
    // The handed pixels are compared with the shown bitmap converted to their format, so only a
    // difference in content fails.
    EXPECT_TRUE(desktop.handedPixels == bitmap.convertToFormat(desktop.handedPixels.format()));
    ExpectPlacedPicture(bitmap, c.placed, c.picture);
    // Every pixel outside the placement must be the background; with an empty placement this
    // covers the whole bitmap.
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (!c.placed.contains(x, y)) {
                ASSERT_EQ(bitmap.pixel(x, y), kBackgroundPixel) << x << "," << y;
            }
        }
    }
}

// Each case's name becomes the suffix of its test name, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllStretchAndAlignmentPairs, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An enlarged picture repeats its rows and columns; every pixel still takes the source
// pixel under its centre, down to the last row.
TEST_F(WallpaperTest, EnlargedPictureTakesEachPixelFromUnderItsCentre) {
    // A 7 × 5 picture at full height is 1512 wide (7 × 1080 ÷ 5), centred with 204 columns each
    // side; a 9 × 2 picture at full width is 426 rows high (1920 × 2 ÷ 9 = 426.67).
    const struct {
        const char* name;
        QSize picture;
        int alignment;
        QRect placed;
    } cases[] = {
        {"full height, centred", {7, 5}, AlignCentre, Span(204, 0, 1716, 1080)},
        {"full width, at the top", {9, 2}, AlignRight, Span(0, 0, 1920, 426)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture =
            Picture("small.png", CoordinatePicture(c.picture.width(), c.picture.height()));
        ApplyWallpaper(picture, kBackground, c.alignment, KeepAspect);
        const QImage& bitmap = desktop.shown;
        ASSERT_EQ(bitmap.size(), kFullHd);
        // Maps the centre of target pixel t back into the source with integer division: column
        // 1511 of 1512 with 7 source columns gives 3023 × 7 ÷ 3024 = 6, the last column, and
        // column 0 gives 0.
        const auto under = [](int target, int targetLength, int sourceLength) {
            return int((2 * qint64(target) + 1) * sourceLength / (2 * qint64(targetLength)));
        };
        for (int y = c.placed.top(); y <= c.placed.bottom(); ++y) {
            for (int x = c.placed.left(); x <= c.placed.right(); ++x) {
                const QPoint expected(
                    under(x - c.placed.left(), c.placed.width(), c.picture.width()),
                    under(y - c.placed.top(), c.placed.height(), c.picture.height()));
                ASSERT_EQ(SourceOf(bitmap.pixel(x, y)), expected) << x << "," << y;
            }
        }
        // The row just below the picture (row 426 for 9 × 2) must be background, so the picture
        // stops where expected; the centred case fills all 1080 rows and skips this check.
        if (c.placed.bottom() + 1 < bitmap.height()) {
            EXPECT_EQ(bitmap.pixel(0, c.placed.bottom() + 1), kBackgroundPixel);
        }
    }
}

// 3000 × 1000 is reduced to the 1920 screen width, giving 1920 × 640, and the bitmap file must be
// stored with 24 bits per pixel.
TEST_F(WallpaperTest, LargeJpegIsReducedToScreenWidthAndSavedWith24Bits) {
    QImage photo(3000, 1000, QImage::Format_RGB32);
    photo.fill(qRgb(200, 40, 40));
    const QString picture = Picture("photo.JPG", photo, "jpeg");

    ApplyWallpaper(picture, kBackground, AlignLeft, NotStretched);

    ASSERT_EQ(desktop.shown.size(), QSize(1920, 640));
    const QByteArray file = testsupport::FileBytes(BitmapPath());
    // The size check guards the reads of bytes 28 and 29 below.
    ASSERT_GT(file.size(), 30);
    EXPECT_EQ(file.left(2), "BM");
    EXPECT_EQ(quint8(file[28]) | quint8(file[29]) << 8, 24);  // bits per pixel
    const QColor middle = desktop.shown.pixelColor(960, 320);
    // JPEG is lossy, so the colour is allowed to differ by 4 per channel.
    EXPECT_NEAR(middle.red(), 200, 4);
    EXPECT_NEAR(middle.green(), 40, 4);
}

TEST_F(WallpaperTest, SecondCallWithAnotherColourChangesOnlyTheUncoveredArea) {
    SetScreen(40, 30);
    const QString picture = Picture("p.png", CoordinatePicture(15, 10));
    // 15 × 10 with KeepAspect and AlignCentre on 40 × 30 fills rows 2 to 27 and leaves the rest to
    // the background colour.
    ApplyWallpaper(picture, kBackground, AlignCentre, KeepAspect);
    const QImage first = desktop.shown;
    EXPECT_EQ(desktop.colour, 0x996633u);  // the desktop's colour, as 0xRRGGBB
    // The stored value 0x000000FF has red in its lowest byte, so the desktop colour becomes
    // 0xFF0000 and the uncovered rows turn pure red.
    ApplyWallpaper(picture, 0x000000FF, AlignCentre, KeepAspect);
    const QImage& second = desktop.shown;
    EXPECT_EQ(desktop.colour, 0xFF0000u);
    ASSERT_EQ(first.size(), second.size());
    for (int y = 0; y < first.height(); ++y) {
        // Rows 2 to 27 hold the picture and must match the first call pixel for pixel; all other
        // rows must show the new colour.
        const bool band = y >= 2 && y < 28;
        EXPECT_EQ(second.pixel(5, y), band ? first.pixel(5, y) : qRgb(0xFF, 0, 0)) << y;
    }
}

// Each accepted extension in any letter case picks its decoder.
TEST_F(WallpaperTest, DecoderFollowsTheExtensionWithoutRegardToCase) {
    // One plain colour for every lossy or lossless format, checked within 4 per channel at the
    // centre.
    QImage plain(8, 6, QImage::Format_RGB32);
    plain.fill(qRgb(30, 160, 90));
    // A 3 × 2 GIF: red, with (1,0) blue and (2,1) green.
    const QByteArray gif = QByteArray::fromHex(
        "474946383961030002 00f10000 ff0000 00ff00 0000ff 000000 21f90400000000 00"
        "2c000000000300020000 0203848051 00 3b");
    struct Case {
        QString name;
        QString path;
    };
    const Case cases[] = {
        {"a.JPG", Picture("a.JPG", plain, "jpeg")},
        {"b.Jpe", Picture("b.Jpe", plain, "jpeg")},
        {"c.jpeg", Picture("c.jpeg", plain, "jpeg")},
        {"d.PNG", Picture("d.PNG", plain, "png")},
        {"e.GIF", WriteFile("e.GIF", gif)},
        // Through Qt's image plugins, when the filter names them.
        {"f.webp", Picture("f.webp", plain, "webp")},
        {"g.TIFF", Picture("g.TIFF", plain, "tiff")},
        {"h.tif", Picture("h.tif", plain, "tiff")},
        {"i.bmp", Picture("i.bmp", plain, "bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case, so the count of three means this case's tile value, style value
        // and show call.
        desktop.calls.clear();
        ApplyWallpaper(c.path, kBackground, AlignCentre, FillDesktop);
        ASSERT_EQ(desktop.calls.size(), 3u);
        // The GIF is written as raw bytes, so it is checked by exact pixels; the other files are
        // encodings of plain.
        if (c.name.endsWith("GIF")) {
            ASSERT_EQ(desktop.shown.size(), QSize(3, 2));
            EXPECT_EQ(desktop.shown.pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(desktop.shown.pixel(1, 0), qRgb(0, 0, 255));
            EXPECT_EQ(desktop.shown.pixel(2, 1), qRgb(0, 255, 0));
        } else {
            ASSERT_EQ(desktop.shown.size(), plain.size());
            const QColor pixel = desktop.shown.pixelColor(4, 3);
            EXPECT_NEAR(pixel.red(), 30, 4);
            EXPECT_NEAR(pixel.green(), 160, 4);
            EXPECT_NEAR(pixel.blue(), 90, 4);
        }
    }
}

// The plugins' pictures keep the transparency rule: the background colour shows through.
TEST_F(WallpaperTest, TransparentWebpShowsTheBackgroundColour) {
    // A fully transparent picture: the shown pixel must be the background colour, not black or
    // transparent.
    QImage clear(8, 6, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ApplyWallpaper(Picture("clear.webp", clear, "webp"), kBackground, AlignCentre, FillDesktop);
    ASSERT_EQ(desktop.shown.size(), clear.size());
    EXPECT_EQ(desktop.shown.pixel(4, 3), ColourToQColor(kBackground).rgb());
}

// A null file name returns without throwing, writes no values and creates no bitmap.
TEST_F(WallpaperTest, EmptyFileNameChangesNothing) {
    EXPECT_NO_THROW(ApplyWallpaper(QString(), kBackground, AlignCentre, KeepAspect));
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_FALSE(QFileInfo::exists(BitmapPath()));
}

// The parameter names how the picture is broken; each value builds its own file below.
class UnreadablePictureTest : public WallpaperTest,
                              public ::testing::WithParamInterface<const char*> {};

// A picture that cannot be read leaves the bitmap, the values and the desktop as they
// were, and the error names the file.
TEST_P(UnreadablePictureTest, LeavesEverythingAsItWas) {
    // Non-image bytes as the old bitmap; they must be there unchanged afterwards, so any partial
    // write would show.
    const QByteArray oldBitmap = "old bitmap bytes";
    WriteFile("Wallpaper.bmp", oldBitmap);
    const QString kind = GetParam();
    QString path;
    // A kind matched by none of these leaves path empty, and the ASSERT below then catches a
    // misspelt parameter.
    if (kind == "missing") path = temp.path() + "/missing.jpg";
    if (kind == "garbage") path = WriteFile("garbage.jpg", QByteArray(500, 'x'));
    // The contents do not match the extension; the test expects the decoder the extension selects
    // to reject the file.
    if (kind == "pngNamedJpeg") path = Picture("photo.jpg", CoordinatePicture(4, 4), "png");
    if (kind == "pngNamedGif") path = Picture("photo.gif", CoordinatePicture(4, 4), "png");
    if (kind == "truncatedPng") {
        const QByteArray png =
            testsupport::FileBytes(Picture("whole.png", CoordinatePicture(64, 64), "png"));
        // Only the first half of a valid PNG is written.
        path = WriteFile("cut.png", png.left(png.size() / 2));
    }
    // Damage after the rows: only reading the rest of the file finds it.
    if (kind == "pngDamagedAfterRows") {
        QByteArray png =
            testsupport::FileBytes(Picture("whole.png", CoordinatePicture(64, 64), "png"));
        // Flips the lowest bit of the file's last byte.
        png[png.size() - 1] = char(png[png.size() - 1] ^ 1);
        path = WriteFile("damaged.png", png);
    }
    // A well-formed picture whose extension is not among the accepted ones.
    if (kind == "unlistedExtension") path = Picture("picture.xpm", CoordinatePicture(4, 4), "xpm");
    if (kind == "noExtension") path = Picture("picture", CoordinatePicture(4, 4), "png");
    // A header claiming 60000 × 60000 pixels, far beyond a 1024 MB allocation limit at 4 bytes per
    // pixel; the call must fail instead of allocating.
    if (kind == "tooLarge") path = WriteFile("huge.jpg", JpegClaiming(60000, 60000));
    if (kind == "tooLargeTiff") path = WriteFile("huge.tif", TiffClaiming(60000, 60000));
    ASSERT_FALSE(path.isEmpty());

    // FAIL() only records the failure and returns; an exception of another type escapes the catch
    // and fails the test as well.
    try {
        ApplyWallpaper(path, kBackground, AlignCentre, KeepAspect);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The message must contain the full path as passed in.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
    }
    // Neither values nor a show call may happen before the picture is read.
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(testsupport::FileBytes(BitmapPath()), oldBitmap);
}

INSTANTIATE_TEST_SUITE_P(Pictures, UnreadablePictureTest,
                         ::testing::Values("missing", "garbage", "pngNamedJpeg", "pngNamedGif",
                                           "truncatedPng", "pngDamagedAfterRows",
                                           "unlistedExtension", "noExtension", "tooLarge",
                                           "tooLargeTiff"),
                         [](const auto& info) { return std::string(info.param); });

// Qt reads QT_IMAGEIO_MAXALLOC once and lets it override the limit the program sets, so
// the test runs again in a process that starts with the variable set high: there Qt's
// own limit must still be the program's.
TEST_F(WallpaperTest, EnvironmentCannotLiftTheAllocationLimit) {
    // The limit the program is expected to set; QImageReader::allocationLimit reports it in
    // megabytes.
    constexpr int kProgramsLimitMb = 1024;
    // The child run: started below with the variable raised, it checks the limit and that the huge
    // JPEG still fails.
    if (qEnvironmentVariableIsSet("MK_STARTED_WITH_A_LIFTED_LIMIT")) {
        EXPECT_EQ(QImageReader::allocationLimit(), kProgramsLimitMb);
        const QString path = WriteFile("huge.jpg", JpegClaiming(60000, 60000));
        EXPECT_THROW(ApplyWallpaper(path, kBackground, AlignCentre, KeepAspect),
                     std::runtime_error);
        EXPECT_TRUE(desktop.calls.empty());
        return;
    }
    // The parent run starts this same test binary, through /proc/self/exe, filtered to this test
    // alone, with QT_IMAGEIO_MAXALLOC raised and the marker variable set.
    QProcess lifted;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_IMAGEIO_MAXALLOC", "1000000");
    environment.insert("MK_STARTED_WITH_A_LIFTED_LIMIT", "1");
    lifted.setProcessEnvironment(environment);
    lifted.setProcessChannelMode(QProcess::MergedChannels);
    lifted.start(QFileInfo("/proc/self/exe").symLinkTarget(),
                 {"--gtest_filter=WallpaperTest.EnvironmentCannotLiftTheAllocationLimit"});
    // Waits up to 60 seconds; on a nonzero exit the child's merged output is printed.
    ASSERT_TRUE(lifted.waitForFinished(60000));
    EXPECT_EQ(lifted.exitCode(), 0) << lifted.readAll().toStdString();
}

// A folder of its own on a tmpfs: read-only, or too small for the new bitmap. Needs the
// right to mount (CI runs as root).
class MountedFolder {
  public:
    // Creates the folder and mounts a tmpfs on it with the given options, such as its size; if the
    // mount fails, mounted_ stays false and the tests skip.
    MountedFolder(const QString& path, const QByteArray& options) : path_(path) {
        QDir().mkpath(path);
        mounted_ = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    // MNT_DETACH unmounts even while something still has a file open there.
    ~MountedFolder() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    // The remount keeps the files already written but refuses new writes.
    bool MakeReadOnly() {
        return ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    QString path_;
    bool mounted_ = false;
};

class UnsavableBitmapTest : public WallpaperTest {
  protected:
    // Points the settings folder at `folder` and puts an old bitmap there.
    void UseSettingsFolder(const QString& folder) {
        testsupport::UseTestAppPaths(folder + "/");
        QFile old(folder + "/Wallpaper.bmp");
        // ASSERT in a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(oldBitmap);
    }
    // A 300 × 200 tile needs 300 × 200 × 3 = 180000 bytes of pixels; the values are written before
    // the save fails, so they are recorded but no show call follows.
    void ExpectValuesWrittenButOldBitmapKept(const QString& folder) {
        const QString picture = Picture("p.png", CoordinatePicture(300, 200));
        EXPECT_THROW(ApplyWallpaper(picture, kBackground, AlignTile, NotStretched),
                     std::runtime_error);
        const std::vector<std::string> valuesOnly = {"TileWallpaper=1", "WallpaperStyle=0"};
        EXPECT_EQ(desktop.calls, valuesOnly);
        EXPECT_EQ(testsupport::FileBytes(folder + "/Wallpaper.bmp"), oldBitmap);
        // Only the old bitmap may be in the folder, so no temporary file is left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Wallpaper.bmp"});
    }

    const QByteArray oldBitmap = "old bitmap";
};

TEST_F(UnsavableBitmapTest, ReadOnlyFolderKeepsOldBitmap) {
    const QString folder = temp.path() + "/readonly";
    MountedFolder mount(folder, "size=1m");
    if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    UseSettingsFolder(folder);
    // Made read-only only after the old bitmap was written into it.
    ASSERT_TRUE(mount.MakeReadOnly());
    ExpectValuesWrittenButOldBitmapKept(folder);
}

// The user made the bitmap read-only: it keeps its inode and its mode, even for root.
TEST_F(UnsavableBitmapTest, ReadOnlyBitmapIsKept) {
    const QString folder = temp.path() + "/settings";
    ASSERT_TRUE(QDir().mkpath(folder));
    UseSettingsFolder(folder);
    const std::string bitmap = QFile::encodeName(folder + "/Wallpaper.bmp").toStdString();
    // Root could still write the file, so before and after are compared by StateOf as well as by
    // contents.
    ASSERT_EQ(chmod(bitmap.c_str(), 0444), 0);
    const testsupport::FileState before = testsupport::StateOf(bitmap);
    ExpectValuesWrittenButOldBitmapKept(folder);
    EXPECT_EQ(testsupport::StateOf(bitmap), before);
}

TEST_F(UnsavableBitmapTest, FullDiskKeepsOldBitmapWhole) {
    const QString folder = temp.path() + "/small";
    MountedFolder mount(folder, "size=64k");  // the 300 × 200 bitmap needs 180 KB
    if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    UseSettingsFolder(folder);
    ExpectValuesWrittenButOldBitmapKept(folder);
}

TEST_F(UnsavableBitmapTest, MissingFolderIsAnError) {
    // The settings folder ends with a slash, so it joins the file name directly in the expected
    // message.
    const AppPathSet paths = testsupport::UseTestAppPaths(temp.path() + "/gone/");
    const QString picture = Picture("p.png", CoordinatePicture(30, 20));
    try {
        ApplyWallpaper(picture, kBackground, AlignLeft, KeepAspect);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what()).contains(paths.settingsFolder + "Wallpaper.bmp"))
            << error.what();
    }
    // The values are still written before the save fails.
    const std::vector<std::string> valuesOnly = {"TileWallpaper=0", "WallpaperStyle=2"};
    EXPECT_EQ(desktop.calls, valuesOnly);
}

// The new bitmap is renamed over the old one: a desktop still reading the old file (here
// a second link to it) keeps it whole, no temporary file stays behind, and the bitmap is
// readable by all as before.
TEST_F(WallpaperTest, NewBitmapReplacesTheOldFileWhole) {
    const QByteArray oldBitmap = "old bitmap bytes";
    WriteFile("Wallpaper.bmp", oldBitmap);
    const QString reader = temp.path() + "/reader.bmp";
    // The hard link shares the old file's inode; a rename gives BitmapPath a new inode and leaves
    // the link with the old bytes, where writing in place would change both.
    ASSERT_EQ(
        ::link(QFile::encodeName(BitmapPath()).constData(), QFile::encodeName(reader).constData()),
        0);
    ApplyWallpaper(Picture("p.png", CoordinatePicture(30, 20)), kBackground, AlignLeft, KeepAspect);
    EXPECT_EQ(testsupport::FileBytes(reader), oldBitmap);
    // 30 × 20 with KeepAspect and AlignLeft on 16:9 is padded to 35 × 20.
    EXPECT_EQ(QImage(BitmapPath(), "bmp").size(), QSize(35, 20));
    // Sorted by name: the bitmap, the picture and the link, nothing else.
    const QStringList expected = {"Wallpaper.bmp", "p.png", "reader.bmp"};
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_TRUE(QFileInfo(BitmapPath()).permissions().testFlag(QFileDevice::ReadOther));
}

// No fixed path buffer: a settings folder deeper than 255 characters works.
TEST_F(WallpaperTest, LongSettingsFolderPath) {
    QString folder = temp.path();
    while (folder.size() < 300) folder += "/Ordner mit langem Namen";
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::UseTestAppPaths(folder + "/");
    ApplyWallpaper(Picture("p.png", CoordinatePicture(30, 20)), kBackground, AlignLeft, KeepAspect);
    ASSERT_FALSE(desktop.calls.empty());
    EXPECT_EQ(desktop.calls.back(), "show " + (folder + "/Wallpaper.bmp").toStdString());
    EXPECT_EQ(desktop.shown.size(), QSize(35, 20));  // 30 × (16:9 ÷ 3:2) = 35.5
}

// A desktop that shows a bitmap on each of its monitors, recording them with the files as
// they were when shown.
class MonitorsDesktop : public RecordingDesktop {
  public:
    // Returns whatever the test put into monitors.
    std::vector<platform::Monitor> MonitorsForChange() override { return monitors; }
    void ShowMonitorWallpapers(const std::vector<platform::MonitorBitmap>& bitmaps,
                               const std::function<void()>& waitForFiles) override {
        // Waits for the files first, then reads each from disk, so the recorded images are the
        // files as they were when shown.
        waitForFiles();
        // Cleared on each call, so only the latest call's monitors are recorded.
        shownOnMonitors.clear();
        for (const platform::MonitorBitmap& bitmap : bitmaps) {
            shownOnMonitors.push_back({bitmap.monitor.name,
                                       QImage(QString::fromStdString(bitmap.file.string()), "bmp"),
                                       QString::fromStdString(bitmap.file.filename().string())});
        }
    }

    struct Shown {
        std::string monitor;
        QImage file;
        QString fileName;
    };
    // Filled by each test; the third field marks the primary, which gets Wallpaper.bmp.
    std::vector<platform::Monitor> monitors;
    std::vector<Shown> shownOnMonitors;
};

class MonitorWallpapersTest : public WallpaperTest {
  protected:
    void SetUp() override {
        WallpaperTest::SetUp();
        // Set after the base SetUp, so this desktop is the one the calls reach.
        platform::SetDesktopForTesting(&monitorsDesktop);
    }
    QStringList BitmapFiles() const {
        // Sorted names of the bitmap files in the temporary folder, which is also the settings
        // folder here.
        return QDir(temp.path()).entryList({"Wallpaper*.bmp"}, QDir::Files, QDir::Name);
    }
    MonitorsDesktop monitorsDesktop;
};

// Each monitor gets its picture rendered for its own size; the primary's goes to
// Wallpaper.bmp, the others' to files named after their connectors, and the files of
// monitors gone (with a desktop's fresh copies of them) are removed.
TEST_F(MonitorWallpapersTest, EachMonitorGetsItsPictureAtItsSizeInAFileOfItsOwn) {
    // A red 40 × 30 picture and a blue 30 × 40 one; the pictures are given to the monitors in
    // order and repeat from the start.
    const QString red = Picture("red.png", [] {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }());
    const QString blue = Picture("blue.png", [] {
        QImage image(30, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }());
    // The files of a monitor gone and their "-17" copies are removed; Wallpaper-17.bmp is kept,
    // and so is Wallpaper.DP-1-17.bmp while DP-1 is still there.
    for (const char* stale : {"Wallpaper.gone.bmp", "Wallpaper.gone-17.bmp",
                              "Wallpaper.DP-1-17.bmp", "Wallpaper-17.bmp"}) {
        WriteFile(stale, "BM");
    }
    monitorsDesktop.monitors = {{"DP-1", {0, 0, 200, 100}, false},
                                {"HDMI-1", {200, 0, 120, 160}, true},
                                {"/VGA", {320, 40, 50, 50}, false}};
    ApplyMonitorWallpapers({red, blue}, kBackground, AlignCentre, KeepAspect);

    const struct {
        std::string monitor;
        QString fileName;
        QSize size;
        QRgb centre;
    } expected[] = {
        {"DP-1", "Wallpaper.DP-1.bmp", {200, 100}, qRgb(255, 0, 0)},
        {"HDMI-1", "Wallpaper.bmp", {120, 160}, qRgb(0, 0, 255)},
        {"/VGA", "Wallpaper._VGA.bmp", {50, 50}, qRgb(255, 0, 0)},  // the pictures repeat
    };
    ASSERT_EQ(monitorsDesktop.shownOnMonitors.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& shown = monitorsDesktop.shownOnMonitors[i];
        SCOPED_TRACE(shown.monitor);
        EXPECT_EQ(shown.monitor, expected[i].monitor);
        EXPECT_EQ(shown.fileName, expected[i].fileName);
        ASSERT_EQ(shown.file.size(), expected[i].size);
        EXPECT_EQ(shown.file.pixel(expected[i].size.width() / 2, expected[i].size.height() / 2),
                  expected[i].centre);
    }
    // 40 × 30 scaled into 200 × 100 is 133 wide and centred, so column 0 is background.
    EXPECT_EQ(monitorsDesktop.shownOnMonitors[0].file.pixel(0, 50), kBackgroundPixel);
    EXPECT_EQ(BitmapFiles(),
              QStringList({"Wallpaper-17.bmp", "Wallpaper.DP-1-17.bmp", "Wallpaper.DP-1.bmp",
                           "Wallpaper._VGA.bmp", "Wallpaper.bmp"}));

    // DP-1 unplugged, and then a single monitor: the change of one picture, as always.
    monitorsDesktop.monitors.erase(monitorsDesktop.monitors.begin());
    // With DP-1 gone its bitmap and its copy are removed.
    ApplyMonitorWallpapers({blue, red}, kBackground, AlignCentre, KeepAspect);
    EXPECT_EQ(BitmapFiles(),
              QStringList({"Wallpaper-17.bmp", "Wallpaper._VGA.bmp", "Wallpaper.bmp"}));
    // With a single monitor the call falls back to the one-picture path: Wallpaper.bmp at the
    // default screen size, showing the first picture.
    monitorsDesktop.monitors.resize(1);
    monitorsDesktop.calls.clear();
    ApplyMonitorWallpapers({red, blue}, kBackground, AlignCentre, KeepAspect);
    EXPECT_EQ(monitorsDesktop.calls.back(), "show " + BitmapPath().toStdString());
    EXPECT_EQ(monitorsDesktop.shown.size(), kFullHd);
    EXPECT_EQ(monitorsDesktop.shown.pixel(960, 540), qRgb(255, 0, 0));
}

// A picture that cannot be read on any monitor leaves every file and the desktop as they were.
TEST_F(MonitorWallpapersTest, UnreadablePictureOnAnyMonitorChangesNothing) {
    const QString good = Picture("good.png", CoordinatePicture(20, 20));
    const QString broken = WriteFile("broken.png", "no picture");
    // Two monitors, each needing a picture, so a broken file fails in either position.
    monitorsDesktop.monitors = {{"A", {0, 0, 100, 100}, true}, {"B", {100, 0, 100, 100}, false}};
    for (const QStringList& files : {QStringList{good, broken}, QStringList{broken, good}}) {
        EXPECT_THROW(ApplyMonitorWallpapers(files, kBackground, AlignCentre, KeepAspect),
                     std::runtime_error);
        // Whether the broken file comes first or second, no bitmap is written, nothing is shown
        // and no value is set.
        EXPECT_TRUE(BitmapFiles().isEmpty());
        EXPECT_TRUE(monitorsDesktop.shownOnMonitors.empty());
        EXPECT_TRUE(monitorsDesktop.calls.empty());
    }
}

TEST(Colour, StoredValueHoldsRedInTheLowestByte) {
    EXPECT_EQ(ColourToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(ColourToQColor(0xFF0000FF), QColor(0xFF, 0, 0));  // top byte carries no colour
    // The reverse conversion puts red 0x12 in the lowest byte.
    EXPECT_EQ(QColorToColour(QColor(0x12, 0x34, 0x56)), 0x00563412u);
}

}  // namespace
