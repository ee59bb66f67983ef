// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace platform {

bool TrayReportsOnlySingleClicks() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    return daemon && daemon->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

}  // namespace platform
