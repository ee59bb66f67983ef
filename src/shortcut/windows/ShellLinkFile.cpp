// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/ShortcutFile.h"

#include "platform/windows/ShellLink.h"

QString ShortcutExtension() {
    return QStringLiteral(".lnk");
}

void WriteShortcutFile(const QString& path, const QString& target, const QString& arguments,
                       const QString& description, const QString& workingFolder) {
    std::string ignored;  // a failure is not reported
    platform::WriteShellLink(path.toStdString(),
                             {target.toStdString(), arguments.toStdString(),
                              workingFolder.toStdString(), description.toStdString()},
                             ignored);
}
