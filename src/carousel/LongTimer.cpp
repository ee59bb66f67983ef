// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/LongTimer.h"

#include <algorithm>
#include <chrono>

namespace {

qint64 SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 SaturatingAdd(qint64 a, qint64 b) {
    return b > std::numeric_limits<qint64>::max() - a ? std::numeric_limits<qint64>::max() : a + b;
}

}  // namespace

LongTimer::LongTimer(QObject* parent, Clock clock, int longestPieceMs)
    : QObject(parent),
      clock_(clock ? std::move(clock) : Clock(SteadyMs)),
      longestPieceMs_(std::max(1, longestPieceMs)) {
    // A child, so the timer is found among the program's objects like any other.
    wait_.setParent(this);
    wait_.setSingleShot(true);
    // A change every few minutes must come on time, not within the coarse 5 %.
    wait_.setTimerType(Qt::PreciseTimer);
    connect(&wait_, &QTimer::timeout, this, &LongTimer::CheckDeadline);
}

void LongTimer::SetInterval(qint64 ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void LongTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void LongTimer::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    Restart();
}

void LongTimer::Restart() {
    wait_.stop();
    if (!CanFire()) return;
    deadline_ = SaturatingAdd(clock_(), interval_);
    Schedule();
}

qint64 LongTimer::RemainingMs() const {
    if (!CanFire()) return -1;
    return std::max<qint64>(0, deadline_ - clock_());
}

void LongTimer::CheckDeadline() {
    if (!CanFire()) return;
    const qint64 now = clock_();
    if (now < deadline_) {
        Schedule();
        return;
    }
    // The next period is set before the handler runs: it may reconfigure the timer.
    deadline_ = SaturatingAdd(deadline_, interval_);
    if (deadline_ <= now) deadline_ = SaturatingAdd(now, interval_);
    Schedule();
    emit timeout();
}

void LongTimer::Schedule() {
    const qint64 remaining = std::max<qint64>(0, deadline_ - clock_());
    wait_.start(static_cast<int>(std::min<qint64>(remaining, longestPieceMs_)));
}
