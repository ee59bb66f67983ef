// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/ShortcutFile.h"

#include "scan/FileName.h"

QString ProgramStem(const QString& target) {
    QString name = FileNamePart(target);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    return name;
}

QString ShortcutFileName(const QString& target) {
    return ProgramStem(target) + ShortcutExtension();
}
