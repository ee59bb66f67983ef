// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/WallpaperLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Failures show rectangles and sizes as numbers rather than as bytes.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << "x" << r.height();
}
void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << "x" << s.height();
}

namespace {

// Left, top, right, bottom, with right and bottom exclusive.
QRect Span(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

const QSize kScreen(40, 30);
const QSize kWide(15, 10);   // wider than the screen's aspect ratio
const QSize kTall(10, 15);   // narrower
const QSize kLarge(60, 20);  // larger than the screen: reduced with s = 1.5 to 40 × 13

struct LayoutCase {
    QSize picture;
    int stretch;
    int alignment;
    QSize canvas;
    QRect picturePlaced;  // empty: only the background
    const char* tile;     // nullptr: not written
    const char* style;
};

const LayoutCase kCases[] = {
    {kWide, NotStretched, AlignLeft, {40, 10}, Span(0, 0, 15, 10), "0", "0"},
    {kWide, NotStretched, AlignRight, {40, 10}, Span(25, 0, 40, 10), "0", "0"},
    // An odd margin leaves the rectangle one pixel wider than the picture.
    {kWide, NotStretched, AlignCentre, {40, 10}, Span(12, 0, 28, 10), "0", "0"},
    {kTall, NotStretched, AlignCentre, {40, 15}, Span(15, 0, 25, 15), "0", "0"},
    {kWide, NotStretched, AlignTile, {15, 10}, Span(0, 0, 15, 10), "1", "0"},
    {kWide, NotStretched, 7, {15, 10}, QRect(), nullptr, "0"},
    {kLarge, NotStretched, AlignLeft, {40, 13}, Span(0, 0, 40, 13), "0", "0"},
    {kLarge, NotStretched, AlignRight, {40, 13}, Span(0, 0, 40, 13), "0", "0"},
    {kLarge, NotStretched, AlignCentre, {40, 13}, Span(0, 0, 40, 13), "0", "0"},
    {kLarge, NotStretched, AlignTile, {40, 13}, Span(0, 0, 40, 13), "1", "0"},
    {kWide, KeepAspect, AlignLeft, {15, 11}, Span(0, 0, 15, 10), "0", "2"},
    {kTall, KeepAspect, AlignLeft, {20, 15}, Span(0, 0, 10, 15), "0", "2"},
    {kWide, KeepAspect, AlignRight, {40, 30}, Span(0, 0, 40, 26), "0", "2"},
    {kTall, KeepAspect, AlignRight, {40, 30}, Span(20, 0, 40, 30), "0", "2"},
    {kWide, KeepAspect, AlignCentre, {40, 30}, Span(0, 2, 40, 28), "0", "2"},
    {kTall, KeepAspect, AlignCentre, {40, 30}, Span(10, 0, 30, 30), "0", "2"},
    {kWide, KeepAspect, AlignTile, {15, 10}, Span(0, 0, 15, 10), "1", "2"},
    {kWide, KeepAspect, 9, {15, 10}, Span(0, 0, 15, 10), nullptr, "2"},
    {kWide, FillDesktop, AlignLeft, {15, 10}, Span(0, 0, 15, 10), "0", "2"},
    {kLarge, FillDesktop, AlignRight, {60, 20}, Span(0, 0, 60, 20), "0", "2"},
    {kWide, FillDesktop, AlignCentre, {15, 10}, Span(0, 0, 15, 10), "0", "2"},
    {kWide, FillDesktop, AlignTile, {15, 10}, Span(0, 0, 15, 10), "1", "2"},
    {kWide, 5, AlignCentre, {15, 10}, Span(0, 0, 15, 10), "0", nullptr},
};

std::string ValueText(const char* value) {
    return value ? value : "(none)";
}

// Each map covers its side of the rectangle in order, from the picture's first pixel to
// its last.
void ExpectCoversInOrder(const IndexMap& map, int placedLength, int sourceLength) {
    ASSERT_EQ(int(map.size()), placedLength);
    if (map.empty()) return;
    EXPECT_EQ(map.front(), 0);
    EXPECT_EQ(map.back(), sourceLength - 1);
    EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
}

TEST(WallpaperLayout, RectanglesForEachStretchAndAlignment) {
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture.width() << "x" << c.picture.height() << " stretch " << c.stretch
                     << " alignment " << c.alignment);
        const Layout layout = LayoutWallpaper(c.picture, kScreen, c.alignment, c.stretch);
        EXPECT_EQ(layout.canvas, c.canvas);
        EXPECT_EQ(layout.picture, c.picturePlaced);
        EXPECT_EQ(ValueText(layout.tile), ValueText(c.tile));
        EXPECT_EQ(ValueText(layout.style), ValueText(c.style));
        if (!layout.picture.isEmpty()) {
            EXPECT_TRUE(QRect(QPoint(0, 0), layout.canvas).contains(layout.picture));
        }
        ExpectCoversInOrder(layout.columns, layout.picture.width(), c.picture.width());
        ExpectCoversInOrder(layout.rows, layout.picture.height(), c.picture.height());
    }
}

// Scaled sides take the source pixel under each target pixel's centre; the centred
// rectangle one wider than the reduced picture samples the reduction once more.
TEST(WallpaperLayout, SampledColumnsAndRows) {
    const Layout centred = LayoutWallpaper(kWide, kScreen, AlignCentre, NotStretched);
    EXPECT_EQ(centred.columns, IndexMap({0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14}));

    const Layout reduced = LayoutWallpaper(QSize(6, 3), QSize(4, 30), AlignLeft, NotStretched);
    EXPECT_EQ(reduced.columns, IndexMap({0, 2, 3, 5}));
    EXPECT_EQ(reduced.rows, IndexMap({0, 2}));

    const Layout enlarged = LayoutWallpaper(QSize(2, 3), QSize(4, 6), AlignRight, KeepAspect);
    EXPECT_EQ(enlarged.picture, Span(0, 0, 4, 6));
    EXPECT_EQ(enlarged.columns, IndexMap({0, 0, 1, 1}));
    EXPECT_EQ(enlarged.rows, IndexMap({0, 0, 1, 1, 2, 2}));
}

// Only a layout that leaves the picture as it is may skip drawing it.
TEST(WallpaperLayout, PictureItselfOnlyWhenUnchanged) {
    EXPECT_TRUE(LayoutWallpaper(kWide, kScreen, AlignTile, NotStretched).IsPictureItself(kWide));
    EXPECT_TRUE(LayoutWallpaper(kWide, kScreen, AlignLeft, FillDesktop).IsPictureItself(kWide));
    EXPECT_FALSE(LayoutWallpaper(kWide, kScreen, AlignLeft, NotStretched).IsPictureItself(kWide));
    EXPECT_FALSE(LayoutWallpaper(kWide, kScreen, AlignLeft, KeepAspect).IsPictureItself(kWide));
    EXPECT_FALSE(LayoutWallpaper(kLarge, kScreen, AlignTile, NotStretched).IsPictureItself(kLarge));
}

}  // namespace
