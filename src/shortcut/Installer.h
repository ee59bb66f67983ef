// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Desktop entries (".desktop") that start a program, in the user's well-known folders.

// Folder kinds: 0 desktop, 1 quick launch (none on Linux), 2 send-to (none on Linux),
// 3 applications menu, 4 the SubFolder argument itself, 5 autostart. Other kinds and
// kinds without a folder write nothing.
enum ShortcutFolderKind : std::uint8_t {
    KindDesktop = 0,
    KindQuickLaunch = 1,
    KindSendTo = 2,
    KindStartMenu = 3,
    KindAnyFolder = 4,
    KindAutostart = 5,
};

// Writes "<program file name without extension>.desktop" starting Target with Arguments
// in WorkingFolder (Target's folder when empty), Description as name and comment; an
// existing entry is replaced atomically. LinkPath receives the entry's path whenever a
// base folder was found, also when the write failed; it is left alone otherwise.
// Write failures are not reported.
void CreateShellShortcut(const QString& Target, std::uint8_t Kind, const QString& SubFolder,
                         const QString& WorkingFolder, const QString& Arguments,
                         const QString& Description, QString& LinkPath);

// The entry in the user's autostart folder, working folder the program's own; false when
// none could be written.
bool CreateAutostartShortcut(const QString& Title, const QString& ProgramPath,
                             const QString& Arguments);

// The arguments the user gave, program path excluded: also the ones Qt takes for itself
// ("-reverse", "-style X"), which count for the "-reg" switch.
QStringList GivenArguments();

// True when the arguments (program path excluded) are exactly one "-reg" in any case.
bool IsRegSwitch(const QStringList& arguments);

// What the Autostart command reports when no entry could be written.
QString AutostartFailureText();

// The confirmation the Autostart command shows after creating the entry.
QString AutostartConfirmationText();
