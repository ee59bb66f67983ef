// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>

#include "settings/AppPaths.h"

namespace testsupport {

// Points the program's folders into a test's temporary folder: the settings file in
// settingsFolder (ending in "/"), the pictures in picturesFolder.
inline AppPathSet UseTestAppPaths(const QString& settingsFolder,
                                  const QString& picturesFolder = {}) {
    AppPathSet paths;
    paths.settingsFolder = settingsFolder;
    paths.settingsFile = settingsFolder + "motivkarussell.ini";
    paths.picturesFolder = picturesFolder;
    SetAppPathsForTesting(paths);
    return paths;
}

// The same with both folders made below root: "<root>/settings/" and "<root>/Pictures/".
inline AppPathSet UseTestAppPathsBelow(const QString& root) {
    const QString settingsFolder = root + "/settings/";
    const QString picturesFolder = root + "/Pictures/";
    QDir().mkpath(settingsFolder);
    QDir().mkpath(picturesFolder);
    return UseTestAppPaths(settingsFolder, picturesFolder);
}

}  // namespace testsupport
