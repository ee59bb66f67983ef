// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

// Runs the real event loop until the condition holds or the limit has passed; returns
// whether it holds. Limits are generous: the machine may be loaded.
inline bool RunEventsUntil(const std::function<bool()>& condition, int limitMs) {
    if (condition()) return true;
    const QDeadlineTimer deadline(limitMs, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired()) loop.quit();
    });
    poll.start();
    loop.exec();
    return condition();
}

// Runs the real event loop for a while, whatever happens meanwhile.
inline void RunEventsFor(int ms) {
    RunEventsUntil([] { return false; }, ms);
}

}  // namespace testsupport
