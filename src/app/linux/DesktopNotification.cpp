// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void ShowDesktopNotification(const QString& title, const QString& body, int timeoutMs,
                             NotificationDelivery delivery, NotificationIcon icon) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString iconName = icon == NotificationIcon::Program
                                 ? QStringLiteral("motivkarussell")
                                 : QStringLiteral("dialog-information");
    call << QStringLiteral("Motivkarussell") << quint32(0) << iconName << title << body
         << QStringList() << QVariantMap() << qint32(timeoutMs);
    if (delivery == NotificationDelivery::WaitForBus)
        bus.call(call, QDBus::Block, 2000);
    else
        bus.call(call, QDBus::NoBlock);
}
