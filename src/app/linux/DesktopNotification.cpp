// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

// The bus answers a connection's messages in order, so its own answer means every message
// sent before was taken. The notification service's answer could take as long as the bus
// needs to start that service, which may never come up.
void WaitUntilTheBusHasTakenAll(const QDBusConnection& bus) {
    bus.call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
             QDBus::Block, 2000);
}

}  // namespace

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
    bus.send(call);
    if (delivery == NotificationDelivery::WaitForBus) WaitUntilTheBusHasTakenAll(bus);
}
