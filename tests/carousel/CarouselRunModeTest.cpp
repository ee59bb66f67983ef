// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>

#include "CarouselFixture.h"

namespace {

// The change timer on a clock the test moves.
class CarouselRunMode : public CarouselFixture {
  protected:
    CarouselServices Services() {
        CarouselServices services = CarouselFixture::Services();
        services.MonotonicMs = [this] { return monotonicMs_; };
        return services;
    }

    // Moves the clock on and lets the timer look at its deadline.
    void Advance(Carousel& core, qint64 ms) {
        monotonicMs_ += ms;
        core.Timer().CheckDeadline();
    }

    qint64 monotonicMs_ = 1'000'000;
};

TEST_F(CarouselRunMode, EveryMinutesChangesAtStartAndThenAfterEachInterval) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings("Optionen=3\r\nMinuten=1.5\r\nSequentiell=1\r\n");
    Carousel core(Services());
    core.Start();
    EXPECT_TRUE(core.Timer().Enabled());
    EXPECT_EQ(core.Timer().Interval(), 90000);
    EXPECT_EQ(applied_.size(), 1);
    Advance(core, 89999);
    EXPECT_EQ(applied_.size(), 1);
    Advance(core, 1);
    EXPECT_EQ(applied_.size(), 2);
    Advance(core, 90000);
    EXPECT_EQ(applied_.size(), 3);
}

TEST_F(CarouselRunMode, IntervalBeyondOneQtTimerFiresOnlyAtItsDeadline) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings("Optionen=3\r\nMinuten=50000\r\n");
    Carousel core(Services());
    core.Start();
    const qint64 interval = 50000LL * 60 * 1000;
    EXPECT_EQ(core.Timer().Interval(), interval);
    EXPECT_EQ(core.Timer().PendingWaitMs(), INT_MAX);
    const qsizetype atStart = applied_.size();
    Advance(core, INT_MAX);
    EXPECT_EQ(applied_.size(), atStart);
    EXPECT_EQ(core.Timer().PendingWaitMs(), interval - INT_MAX);
    Advance(core, interval - INT_MAX - 1);
    EXPECT_EQ(applied_.size(), atStart);
    Advance(core, 1);
    EXPECT_EQ(applied_.size(), atStart + 1);
}

}  // namespace
