// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/ShortcutFile.h"

#include "platform/windows/ShellLink.h"

QString ShortcutExtension() {
    return QStringLiteral(".lnk");
}

// A shell link has its description only; the looks are a desktop entry's.
bool WriteShortcutFile(const QString& path, const QString& target, const QString& arguments,
                       const QString& description, const QString& workingFolder,
                       const ShortcutLooks&) {
    std::string ignored;  // the caller names the failure
    return platform::WriteShellLink(path.toStdString(),
                                    {target.toStdString(), arguments.toStdString(),
                                     workingFolder.toStdString(), description.toStdString()},
                                    ignored);
}
