// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ErrorNotifications.h"

ErrorNotifications::ErrorNotifications(Send send, int gapMs, QObject* parent)
    : QObject(parent), send_(std::move(send)) {
    gap_.setSingleShot(true);
    gap_.setInterval(gapMs);
    connect(&gap_, &QTimer::timeout, this, &ErrorNotifications::SendHeldBack);
}

void ErrorNotifications::Report(const QString& text) {
    // While the gap timer runs, the new text only replaces the held-back one and raises the count;
    // SendHeldBack sends it once the gap ends.
    if (gap_.isActive()) {
        last_ = text;
        ++heldBack_;
        return;
    }
    send_(text);
    gap_.start();
}

void ErrorNotifications::SendHeldBack() {
    if (heldBack_ == 0) return;
    // With three errors held back, the last text is sent with the count 2. Restarting the gap
    // keeps later errors spaced as well.
    const QString text =
        heldBack_ == 1 ? last_ : tr("%1\n(und %2 weitere Fehler)").arg(last_).arg(heldBack_ - 1);
    heldBack_ = 0;
    send_(text);
    gap_.start();
}
