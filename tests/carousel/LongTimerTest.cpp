// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <climits>
#include <functional>
#include <vector>

#include "carousel/LongTimer.h"
#include "support/RunEvents.h"

namespace {

using testsupport::RunEventsFor;
using testsupport::RunEventsUntil;

// Generous: the machine is shared with other builds, and late ticks are no fault here.
constexpr int kTickLimitMs = 10000;

// A timer on the real clock with a record of when it ticked, in milliseconds since the
// record began.
struct TickRecord {
    explicit TickRecord(LongTimer& timer) {
        since.start();
        QObject::connect(&timer, &LongTimer::timeout, [this] { ticks.push_back(since.elapsed()); });
    }
    // Milliseconds from now to the next tick, or -1 when none comes within the limit.
    qint64 NextTickFromNow() {
        const size_t before = ticks.size();
        const qint64 start = since.elapsed();
        if (!RunEventsUntil([&] { return ticks.size() > before; }, kTickLimitMs)) return -1;
        return ticks[before] - start;
    }
    QElapsedTimer since;
    std::vector<qint64> ticks;
};

TEST(LongTimer, FakeClockFiresOnTheGridOfIntervalsAndRestartsOnChange) {
    qint64 now = 0;
    LongTimer timer(nullptr, [&now] { return now; });
    int fired = 0;
    QObject::connect(&timer, &LongTimer::timeout, [&fired] { ++fired; });
    timer.SetInterval(1000);
    EXPECT_EQ(timer.RemainingMs(), -1);  // off
    timer.SetEnabled(true);
    now = 999;
    timer.CheckDeadline();
    EXPECT_EQ(fired, 0);
    now = 1300;  // a late tick: the next one keeps to the grid
    timer.CheckDeadline();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer.RemainingMs(), 700);
    now = 5500;  // ticks missed meanwhile are dropped, not made up in a burst
    timer.CheckDeadline();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(timer.RemainingMs(), 1000);
    timer.SetInterval(2000);  // a new interval counts from now
    EXPECT_EQ(timer.RemainingMs(), 2000);
    timer.SetEnabled(true);  // no change: the countdown goes on
    now = 6000;
    EXPECT_EQ(timer.RemainingMs(), 1500);
    timer.SetInterval(0);
    now = 100000;
    timer.CheckDeadline();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(timer.PendingWaitMs(), 0);
}

TEST(LongTimer, RealClockFiresAgainAndAgainOnTheGridOfIntervals) {
    LongTimer timer;
    TickRecord record(timer);
    timer.SetInterval(200);
    timer.SetEnabled(true);
    ASSERT_TRUE(RunEventsUntil([&] { return record.ticks.size() >= 4; }, kTickLimitMs));
    for (size_t k = 0; k < record.ticks.size(); ++k) {
        // Never early; late by a loaded machine at most, and without drift from tick to tick.
        EXPECT_GE(record.ticks[k], qint64(k + 1) * 200 - 1) << k;
        EXPECT_LT(record.ticks[k], qint64(k + 1) * 200 + 3000) << k;
    }
}

TEST(LongTimer, RealClockKeepsTickingAfterEachReconfiguration) {
    LongTimer timer;
    TickRecord record(timer);
    timer.SetInterval(150);
    timer.SetEnabled(true);
    ASSERT_GE(record.NextTickFromNow(), 149);
    const struct {
        const char* what;
        std::function<void()> change;
        qint64 interval;
    } steps[] = {
        {"SetInterval", [&] { timer.SetInterval(300); }, 300},
        {"Restart in mid-period",
         [&] {
             RunEventsFor(120);
             timer.Restart();
         },
         300},
        {"SetEnabled false, then true",
         [&] {
             timer.SetEnabled(false);
             const size_t before = record.ticks.size();
             RunEventsFor(500);
             EXPECT_EQ(record.ticks.size(), before) << "ticked while off";
             timer.SetEnabled(true);
         },
         300},
        {"SetInterval shorter", [&] { timer.SetInterval(100); }, 100},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The first tick after the change comes one full interval later, and the timer
        // goes on repeating.
        EXPECT_GE(record.NextTickFromNow(), step.interval - 1);
        EXPECT_GE(record.NextTickFromNow(), 0);
    }
}

TEST(LongTimer, IntervalBeyondIntIsWaitedForInPieces) {
    LongTimer days;
    days.SetInterval(qint64(INT_MAX) + 60000);
    days.SetEnabled(true);
    EXPECT_EQ(days.PendingWaitMs(), INT_MAX);
    EXPECT_GT(days.RemainingMs(), qint64(INT_MAX));

    // The same on a small scale with the real clock: pieces of at most 40 ms towards a
    // deadline of 300 ms, which is met, not cut short by the first piece.
    LongTimer pieces(nullptr, {}, 40);
    TickRecord record(pieces);
    pieces.SetInterval(300);
    pieces.SetEnabled(true);
    int longestPiece = 0;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            longestPiece = std::max(longestPiece, pieces.PendingWaitMs());
            return record.ticks.size() >= 2;
        },
        kTickLimitMs));
    EXPECT_LE(longestPiece, 40);
    EXPECT_GT(longestPiece, 0);
    EXPECT_GE(record.ticks[0], 299);
    EXPECT_GE(record.ticks[1], 599);
}

}  // namespace
