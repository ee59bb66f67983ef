// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IniDocument;

// The settings file carries "Check"/"WroteSuccesful" = 1 once a save went through whole.
// At start a file with that mark is copied to its backup; a file without it (a save that
// broke off, a damaged or missing file) is replaced by the backup, when there is one.
// Failures to copy are not reported: the backup is a convenience, and a failed copy
// leaves both files as they were. A target made read-only is not replaced either. A
// target that holds the bytes already is left alone, so an ordinary start does not
// rewrite and sync the backup. An existing settings file that cannot be read throws.
void GuardSettingsFile(const QString& settingsFile);

// Written by every whole save, after the other keys of the save.
void MarkWrittenCompletely(IniDocument& doc);

// The backup file of a settings file: the extension replaced by ".bak".
QString BackupFilePath(const QString& settingsFile);
