// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "settings/AppPaths.h"

namespace testsupport {

// Points the program's folders into a test's temporary folder: the settings file in
// settingsFolder (ending in "/"), the pictures in picturesFolder.
inline AppPathSet UseTestAppPaths(const QString& settingsFolder,
                                  const QString& picturesFolder = {}) {
    AppPathSet paths;
    paths.SettingsFolder = settingsFolder;
    paths.SettingsFile = settingsFolder + "motivkarussell.ini";
    paths.PicturesFolder = picturesFolder;
    SetAppPathsForTesting(paths);
    return paths;
}

}  // namespace testsupport
