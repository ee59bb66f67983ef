// SPDX-License-Identifier: GPL-3.0-or-later
// One wallpaper change as a whole process: apply-once FILE STRETCH ALIGN COLOUR [FILE...],
// with COLOUR a decimal 0x00BBGGRR value as the settings file stores it. More files give
// each monitor a picture of its own, from left to right. The desktop is
// chosen as the program chooses it (MOTIVKARUSSELL_DESKTOP overrides).
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/Desktop.h"
#include "settings/AppPaths.h"
#include "wallpaper/ApplyWallpaper.h"

namespace {

// The bare X11 back end asks the display server itself; the others learn the monitors
// from Qt's GUI platform, which the program always has.
std::unique_ptr<QCoreApplication> Application(int& argc, char** argv) {
    const bool bareX11 =
        platform::ChooseDesktopName(platform::CurrentDesktopEnvironment()) == "x11";
    if (bareX11) return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: apply-once FILE STRETCH ALIGN COLOUR [FILE...]\n");
        return 2;
    }
    try {
        const std::unique_ptr<QCoreApplication> app = Application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        InitAppPaths();
        const QStringList eachMonitor = QStringList{arguments[1]} + arguments.mid(5);
        if (eachMonitor.size() == 1) {
            ApplyWallpaper(arguments[1], arguments[4].toUInt(), arguments[3].toInt(),
                           arguments[2].toInt());
        } else {
            ApplyMonitorWallpapers(eachMonitor, arguments[4].toUInt(), arguments[3].toInt(),
                                   arguments[2].toInt());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "apply-once: %s\n", error.what());
        return 1;
    }
    return 0;
}
