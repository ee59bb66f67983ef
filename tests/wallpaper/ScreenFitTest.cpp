// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

const QSize kScreens[] = {{1920, 1080}, {1600, 900}, {1366, 768}, {1280, 1024}};

struct FitCase {
    QSize picture;
    QSize screen;
    QSize reduced;
    QSize scaled;
    QSize padded;
};

const FitCase kFitCases[] = {
    // Reduced with s = 1.5625; an image the screen's size is not scaled.
    {{3000, 1000}, {1920, 1080}, {1920, 640}, {1920, 640}, {3000, 1687}},
    {{1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}},
    {{1001, 40}, {1920, 1080}, {1001, 40}, {1920, 76}, {1001, 563}},
    // Floating-point division made these one pixel short.
    {{1924, 100}, {1920, 1080}, {1920, 99}, {1920, 99}, {1924, 1082}},
    {{7918, 1000}, {1600, 900}, {1600, 202}, {1600, 202}, {7918, 4453}},
    {{11, 99}, {1920, 1080}, {11, 99}, {120, 1080}, {176, 99}},
    {{20, 18}, {1920, 1080}, {20, 18}, {1200, 1080}, {32, 18}},
    // Taller than the screen: reduced to its full height.
    {{500, 2160}, {1920, 1080}, {250, 1080}, {250, 1080}, {3840, 2160}},
};

TEST(ScreenFit, Examples) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " on "
                                        << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(ReducedToScreen(c.picture, c.screen), c.reduced);
        EXPECT_EQ(ScaledToScreen(c.picture, c.screen), c.scaled);
        EXPECT_EQ(PaddedToScreenAspect(c.picture, c.screen), c.padded);
    }
}

// Every picture larger than the screen fills the screen's width or height to the last
// pixel: 1,248 of the widths from 1921 to 11999 used to come out one short on 1920 × 1080.
TEST(ScreenFit, ReducedPictureReachesTheScreenEdge) {
    for (const QSize screen : kScreens) {
        for (int length = screen.width() + 1; length < 12000; ++length) {
            for (const int across : {1, 100, 1000}) {
                const QSize wide(length, across);
                if (IsWiderThanScreen(wide, screen)) {
                    ASSERT_EQ(ReducedToScreen(wide, screen).width(), screen.width()) << length;
                }
                const QSize tall(across, length);
                if (!IsWiderThanScreen(tall, screen)) {
                    ASSERT_EQ(ReducedToScreen(tall, screen).height(), screen.height()) << length;
                }
            }
        }
    }
}

// Whether `length` is the whole part of numerator / denominator.
bool IsTruncatedQuotient(int length, qint64 numerator, qint64 denominator) {
    return length * denominator <= numerator && numerator < (length + 1) * denominator;
}

// Each derived length is the true quotient truncated, never one below it.
TEST(ScreenFit, DerivedLengthsAreTheTruncatedQuotients) {
    for (const QSize screen : kScreens) {
        const qint64 sw = screen.width(), sh = screen.height();
        for (int w = 1; w <= 300; ++w) {
            for (int h = 1; h <= 300; ++h) {
                const QSize picture(w, h);
                const QSize scaled = ScaledToScreen(picture, screen);
                const QSize padded = PaddedToScreenAspect(picture, screen);
                if (w * sh > h * sw) {
                    ASSERT_EQ(scaled.width(), sw);
                    ASSERT_TRUE(IsTruncatedQuotient(scaled.height(), h * sw, w)) << w << "x" << h;
                    ASSERT_EQ(padded.width(), w);
                    ASSERT_TRUE(IsTruncatedQuotient(padded.height(), w * sh, sw)) << w << "x" << h;
                } else {
                    ASSERT_EQ(scaled.height(), sh);
                    ASSERT_TRUE(IsTruncatedQuotient(scaled.width(), w * sh, h)) << w << "x" << h;
                    ASSERT_EQ(padded.height(), h);
                    ASSERT_TRUE(IsTruncatedQuotient(padded.width(), h * sw, sh)) << w << "x" << h;
                }
            }
        }
    }
}

}  // namespace
