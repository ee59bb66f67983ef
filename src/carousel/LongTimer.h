// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <limits>

// A repeating timer whose interval may exceed what one QTimer holds (int milliseconds,
// about 24.8 days): it waits in pieces towards a deadline on a monotonic clock. Ticks
// keep to the grid of whole intervals from the last (re)start, so a slow handler or a
// loaded machine does not make the changes drift; ticks missed meanwhile are dropped.
// The clock and the longest piece are injectable so tests can move time or show the
// pieces without waiting days.
class LongTimer : public QObject {
    Q_OBJECT
  public:
    using Clock = std::function<qint64()>;  // monotonic milliseconds

    explicit LongTimer(QObject* parent = nullptr, Clock clock = {},
                       int longestPieceMs = std::numeric_limits<int>::max());

    // An interval of 0 (or less) never fires, as a switched-on timer without interval.
    void SetInterval(qint64 ms);
    qint64 Interval() const { return interval_; }

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // A held timer keeps its interval and its switch but does not fire; let go, it counts
    // a full interval from then.
    void SetHeld(bool held);
    bool Held() const { return held_; }

    // Starts the countdown anew from now (when enabled).
    void Restart();

    // Milliseconds until the next tick by the clock; -1 when the timer cannot fire.
    qint64 RemainingMs() const;
    // The length of the piece the timer is waiting for now (0 when idle).
    int PendingWaitMs() const { return wait_.isActive() ? wait_.interval() : 0; }

    // What the end of a waiting piece runs: fires when the deadline is reached, or
    // waits for the next piece. Public so tests with a fake clock can drive it.
    void CheckDeadline();

  signals:
    void timeout();

  private:
    bool CanFire() const { return enabled_ && !held_ && interval_ > 0; }
    void Schedule();

    Clock clock_;
    int longestPieceMs_;
    QTimer wait_;
    qint64 interval_ = 1000;
    qint64 deadline_ = 0;
    bool enabled_ = false;
    bool held_ = false;
};
