// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's folders and files, computed once at start; read-only afterwards.
// Every folder value ends in "/" except DownloadsFolder.
struct AppPathSet {
    QString settingsFolder;
    QString settingsFile;
    QString exeFolder;
    QString exeName;
    QString picturesFolder;
    QString startupFolder;
    QString downloadsFolder;
    QString profileFolder;
    QString tempFolder;
};

// The process-wide set; valid after InitAppPaths (or SetAppPathsForTesting).
const AppPathSet& AppPaths();

// Computes the set for the running program file. A portable copy (a writable program folder
// that belongs to no installed program) keeps its files beside the program, starting from a
// copy of the per-user folder's settings when it has none of its own yet. Once per process:
// a second call does nothing.
void InitAppPaths();

// The computation behind InitAppPaths for a given program file path; it makes the copy
// as well. Tests use it with a program path in a temporary folder.
AppPathSet ComputeAppPaths(const QString& exeFilePath);

// Lets tests of other subsystems point the program's folders into a temporary folder.
void SetAppPathsForTesting(const AppPathSet& paths);

QString GetSpecialFolder(int csidl);
QString GetTempFolder();
QString GetUserSettingsFolder(const QString& exeFilePath);
bool IsProgramFolderWritable(const QString& exeFolder);
// The folders where the system and its installed programs live (/usr, /opt, /bin, /sbin;
// Program Files and the Windows folder).
bool IsSystemProgramFolder(const QString& exeFolder);
// The program folder is the settings' home only when it is writable and no installed
// program's: not a system folder, and holding no file of an installed package, even for
// root, who may write there. Otherwise the settings live in the per-user folder.
bool IsPortableProgramFolder(const QString& exeFolder);
