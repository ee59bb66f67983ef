#include "app/LongTimer.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <limits>

namespace {

qint64 SteadyMs() {
    static const QDeadlineTimer origin(0);
    return -origin.remainingTime();
}

}  // namespace

LongTimer::LongTimer(QObject* parent, Clock clock)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock(SteadyMs)) {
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

void LongTimer::Restart() {
    wait_.stop();
    if (!CanFire()) return;
    const qint64 now = clock_();
    deadline_ = interval_ > std::numeric_limits<qint64>::max() - now
                    ? std::numeric_limits<qint64>::max()
                    : now + interval_;
    Schedule();
}

qint64 LongTimer::RemainingMs() const {
    if (!CanFire()) return -1;
    return std::max<qint64>(0, deadline_ - clock_());
}

void LongTimer::CheckDeadline() {
    if (!CanFire()) return;
    if (clock_() < deadline_) {
        Schedule();
        return;
    }
    // Start the next period before the handler runs: it may reconfigure the timer.
    Restart();
    emit timeout();
}

void LongTimer::Schedule() {
    const qint64 remaining = std::max<qint64>(0, deadline_ - clock_());
    wait_.start(static_cast<int>(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
}
