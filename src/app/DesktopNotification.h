// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

enum class NotificationDelivery {
    FireAndForget,
    // For the last words of a program that ends right after: the call waits (briefly)
    // until the bus has taken it, not for the notification service.
    WaitForBus,
};

enum class NotificationIcon {
    Information,  // as the tray's information balloon
    Program,      // the program's own icon, for its errors
};

// Shows a notification through the desktop's notification service (freedesktop
// org.freedesktop.Notifications on the session bus). Without such a service nothing is
// shown. A time-out of 0 keeps it until the user closes it.
void ShowDesktopNotification(const QString& title, const QString& body, int timeoutMs,
                             NotificationDelivery delivery = NotificationDelivery::FireAndForget,
                             NotificationIcon icon = NotificationIcon::Information);
