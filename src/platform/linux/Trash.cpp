// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

std::string HomeTrashProblem() {
    // The freedesktop trash of the home volume: $XDG_DATA_HOME/Trash, closed to others.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = dataHome + QStringLiteral("/Trash");
    if (QDir().mkpath(dataHome) && !QFileInfo::exists(trash) && QDir().mkdir(trash))
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(trash).isDir() ? std::string() : QFile::encodeName(trash).toStdString();
}

}  // namespace platform
