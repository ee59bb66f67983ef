// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "PlatformTestSupport.h"
#include "support/PrivateHome.h"

// The back ends talk to D-Bus and start tools, so the tests run with an application
// object and with every user folder in a temporary one.
int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    testsupport::UsePrivateHome(home.path());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("MOTIVKARUSSELL_DESKTOP");
    qunsetenv("SWAYSOCK");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    StopTestServices();
    return result;
}
