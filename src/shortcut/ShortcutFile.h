// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The file a desktop's shell reads to start a program: a desktop entry (".desktop") on
// Linux, a shell link (".lnk") on Windows.

// The program file's name without its extension: "Mk.exe" gives "Mk".
QString ProgramStem(const QString& target);

// ".desktop" on Linux, ".lnk" on Windows.
QString ShortcutExtension();

// The program's stem and the shortcut's extension.
QString ShortcutFileName(const QString& target);

// What a shortcut shows in a desktop's lists besides its name; the name stands in for
// the comment where none is given. Only desktop entries carry them.
struct ShortcutLooks {
    QString comment;
    QString germanComment;
    QString icon;
};

// Writes the shortcut at path, replacing one there; false when that failed, which leaves
// the old shortcut. An empty description gives the program file's name.
bool WriteShortcutFile(const QString& path, const QString& target, const QString& arguments,
                       const QString& description, const QString& workingFolder,
                       const ShortcutLooks& looks = {});
