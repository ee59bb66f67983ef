// SPDX-License-Identifier: GPL-3.0-or-later
#include "timetext/TimeText.h"

#include <gtest/gtest.h>

// The zone field stands first, last or between blanks depending on the locale; whatever
// stands around it stays.
TEST(LongTimeText, LeavesOutTheZoneWhereverTheLocalePutsIt) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    const Case cases[] = {
        {"C", "13:14:15"},
        {"de_DE", "13:14:15"},
        {"en_US", "1:14:15 PM"},
        {"zh_CN", "13:14:15"},
        {"ko_KR", "오후 1시 14분 15초"},
        {"ja_JP", "13時14分15秒"},
        {"fr_CA", "13 h 14 min 15 s"},
    };
    for (const Case& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(LongTimeText(locale, QTime(13, 14, 15)), QString::fromUtf8(c.expected))
            << c.locale << " " << locale.timeFormat(QLocale::LongFormat).toStdString();
    }
}

// A duration is the same in every language: no AM or PM, two digits each, past a day too.
TEST(DurationText, HoursMinutesSecondsWithTwoDigits) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00:00"},
        {4'999, "00:00:04"},
        {(3 * 3600 + 4 * 60 + 5) * 1000, "03:04:05"},
        {-1'000, "00:00:00"},
        {13 * 3600 * 1000, "13:00:00"},
        {100LL * 3600 * 1000, "100:00:00"},
    };
    for (const auto& [ms, expected] : cases) EXPECT_EQ(DurationText(ms), expected) << ms;
}
