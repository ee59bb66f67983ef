// One wallpaper change as a whole process: apply-once FILE STRETCH ALIGN COLOUR, with
// COLOUR a decimal 0x00BBGGRR value as the settings file stores it. The desktop is
// chosen as the program chooses it (MOTIVKARUSSELL_DESKTOP overrides).
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "settings/AppPaths.h"
#include "wallpaper/ApplyWallpaper.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: apply-once FILE STRETCH ALIGN COLOUR\n");
        return 2;
    }
    try {
        InitAppPaths();
        ApplyWallpaper(arguments[1], arguments[4].toUInt(), arguments[3].toInt(),
                       arguments[2].toInt());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "apply-once: %s\n", error.what());
        return 1;
    }
    return 0;
}
