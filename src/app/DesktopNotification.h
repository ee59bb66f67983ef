#pragma once

#include <QString>

// Shows a notification through the desktop's notification service (freedesktop
// org.freedesktop.Notifications on the session bus). Fire and forget: without such a
// service nothing is shown.
void ShowDesktopNotification(const QString& title, const QString& body, int timeoutMs);
