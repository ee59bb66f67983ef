// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no notification service apart from the notification area, which every
// session has: a notification is a balloon of an icon of its own there, removed once the
// balloon's time is up.
#include "app/DesktopNotification.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

constexpr int kUntilClosedMs = 60 * 1000;

QIcon IconFor(NotificationIcon icon) {
    if (icon == NotificationIcon::Program && !QApplication::windowIcon().isNull())
        return QApplication::windowIcon();
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

}  // namespace

void ShowDesktopNotification(const QString& title, const QString& body, int timeoutMs,
                             NotificationDelivery delivery, NotificationIcon icon) {
    (void)delivery;  // the balloon is up once showMessage returns
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    auto* tray = new QSystemTrayIcon(IconFor(icon), QCoreApplication::instance());
    tray->show();
    const int shownMs = timeoutMs > 0 ? timeoutMs : kUntilClosedMs;
    tray->showMessage(title, body,
                      icon == NotificationIcon::Program ? QSystemTrayIcon::Critical
                                                        : QSystemTrayIcon::Information,
                      shownMs);
    QObject::connect(tray, &QSystemTrayIcon::messageClicked, tray, &QObject::deleteLater);
    QTimer::singleShot(shownMs, tray, &QObject::deleteLater);
}
