// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThread>

#include <chrono>
#include <functional>

namespace testsupport {

using namespace std::chrono_literals;

// Polls until the condition holds or the limit has passed; returns whether it holds. The
// event loop does not run meanwhile: this waits on other processes and files (waits on
// this process's own events are in RunEvents.h). Limits are generous: the machine may be
// loaded.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(100);
    }
    return true;
}

}  // namespace testsupport
