// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Guard.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <exception>

#include "app/DesktopNotification.h"
#include "app/ErrorNotifications.h"

namespace {

bool& ErrorBoxOpen() {
    static bool open = false;
    return open;
}

constexpr int kErrorNotificationGapMs = 5000;

// Owned by the application, so that its timer ends with the event loop's owner.
ErrorNotifications& WhileABoxIsOpen() {
    static ErrorNotifications* notifications = new ErrorNotifications(
        [](const QString& text) {
            ShowDesktopNotification(QApplication::applicationDisplayName(), text, 0,
                                    NotificationDelivery::FireAndForget, NotificationIcon::Program);
        },
        kErrorNotificationGapMs, QCoreApplication::instance());
    return *notifications;
}

}  // namespace

void WriteToStderr(const QString& text) {
    std::fprintf(stderr, "motivkarussell: %s\n", text.toLocal8Bit().constData());
}

void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& text) {
    if (kind != MessageKind::Error) {
        CurrentDialogs().Message(parent, kind, text);
        return;
    }
    // Timed changes go on while a box is open; a picture that fails at every tick would
    // otherwise pile up one box on another.
    if (ErrorBoxOpen()) {
        WriteToStderr(text);
        WhileABoxIsOpen().Report(text);
        return;
    }
    ErrorBoxOpen() = true;
    CurrentDialogs().Message(parent, kind, text);
    ErrorBoxOpen() = false;
}

void ReportWithoutBox(const QString& text) {
    WriteToStderr(text);
    ShowDesktopNotification(QApplication::applicationDisplayName(), text, 0,
                            NotificationDelivery::WaitForBus, NotificationIcon::Program);
}

void CloseModalWidgets() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close()) break;
    }
}

bool RunGuarded(QWidget* parent, const std::function<void()>& handler,
                const std::function<void()>& beforeBox) {
    // The box runs its own event loop; it is shown outside the catch block so that a
    // nested handler failing meanwhile cannot meet a half-unwound exception.
    const std::optional<QString> failure = FailureOf(handler);
    if (!failure) return true;
    if (beforeBox) beforeBox();
    ShowMessageBox(parent, MessageKind::Error, *failure);
    return false;
}
