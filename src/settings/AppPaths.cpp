// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AppPaths.h"

#include <QFileInfo>
#include <QStringList>
#include <filesystem>
#include <fstream>

#include "platform/PackageFiles.h"
#include "platform/ProgramFolders.h"
#include "platform/ShellFolders.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "settings/ListFile.h"
#include "settings/SettingsBackup.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCsidlAppData = 26;

struct ProcessPaths {
    AppPathSet set;
    bool initialized = false;
};

ProcessPaths& Process() {
    static ProcessPaths paths;
    return paths;
}

QString WithTrailingSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

// "motivkarussell" gives "motivkarussell.ini", "X.exe" gives "X.ini".
QString IniFileName(const QString& exeFilePath) {
    return QFileInfo(FileNamePart(exeFilePath)).completeBaseName() + ".ini";
}

bool WriteWholeFile(const fs::path& file, const char* content) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << content;
    stream.close();
    return !stream.fail();
}

// Copies into a fresh sibling first and renames it over the target, so a copy that
// fails half-way leaves the target as it was.
bool CopyReplacing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::path part = to;
    part += ".part";
    for (int n = 2; fs::exists(fs::symlink_status(part, error)); ++n) {
        part = to;
        part += ".part" + std::to_string(n);
    }
    if (fs::copy_file(from, part, fs::copy_options::overwrite_existing, error)) {
        fs::rename(part, to, error);
        if (!error) return true;
    }
    fs::remove(part, error);
    return false;
}

bool Exists(const QString& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(NativePath(file), ignored));
}

// What a portable copy takes from the per-user folder: the settings file, its backup and
// the list. The bitmaps stay: they show another copy's last change, and this copy renders
// its own at its first change.
QStringList TakenFileNames(const QString& settingsFile) {
    return {FileNamePart(settingsFile), FileNamePart(BackupFilePath(settingsFile)), ListFileName()};
}

// A portable copy without settings of its own starts from a copy of the per-user folder's
// files; once it has its own, it takes nothing from there. The per-user folder keeps its
// files: another copy of the program, installed or portable, goes on using them.
void CopySettingsToProgramFolder(AppPathSet& paths) {
    if (!IsPortableProgramFolder(paths.exeFolder)) return;
    const QString perUserFolder = paths.settingsFolder;
    const QStringList names = TakenFileNames(paths.settingsFile);
    paths.settingsFile = paths.exeFolder + FileNamePart(paths.settingsFile);
    paths.settingsFolder = paths.exeFolder;
    std::error_code error;
    if (fs::equivalent(NativePath(perUserFolder), NativePath(paths.exeFolder), error)) return;
    if (Exists(paths.settingsFile) || Exists(BackupFilePath(paths.settingsFile))) return;
    for (const QString& name : names) {
        // A file that cannot be copied is left out; the program starts without it.
        if (Exists(perUserFolder + name))
            CopyReplacing(NativePath(perUserFolder + name), NativePath(paths.exeFolder + name));
    }
}

}  // namespace

const AppPathSet& AppPaths() {
    return Process().set;
}

void InitAppPaths() {
    if (Process().initialized) return;
    Process().set = ComputeAppPaths(DecodeFileName(platform::ProgramFilePath()));
    Process().initialized = true;
}

void SetAppPathsForTesting(const AppPathSet& paths) {
    Process().set = paths;
    Process().initialized = true;
}

AppPathSet ComputeAppPaths(const QString& exeFilePath) {
    AppPathSet paths;
    paths.settingsFolder = GetUserSettingsFolder(exeFilePath);
    paths.picturesFolder = GetSpecialFolder(39);
    paths.tempFolder = GetTempFolder();
    paths.profileFolder = GetSpecialFolder(40);
    paths.startupFolder = GetSpecialFolder(7);
    paths.settingsFile = WithTrailingSlash(paths.settingsFolder) + IniFileName(exeFilePath);
    paths.exeFolder = FolderPart(exeFilePath);
    paths.exeName = FileNamePart(exeFilePath);
    paths.downloadsFolder = paths.profileFolder + "Downloads";
    CopySettingsToProgramFolder(paths);
    return paths;
}

QString GetSpecialFolder(int csidl) {
    const QString folder = QString::fromStdString(platform::SpecialFolderPath(csidl));
    return folder.isEmpty() ? folder : WithTrailingSlash(folder);
}

QString GetTempFolder() {
    return WithTrailingSlash(QString::fromStdString(platform::TempFolderPath()));
}

QString GetUserSettingsFolder(const QString& exeFilePath) {
    const QString folder = WithTrailingSlash(GetSpecialFolder(kCsidlAppData)) + "QX-Werk/" +
                           QFileInfo(FileNamePart(exeFilePath)).completeBaseName() + '/';
    std::error_code ignored;  // a folder that cannot be made fails later, where it is written
    fs::create_directories(NativePath(folder), ignored);
    return folder;
}

bool IsSystemProgramFolder(const QString& exeFolder) {
    return platform::IsSystemProgramFolder(EncodeFileName(exeFolder).toStdString());
}

bool IsPortableProgramFolder(const QString& exeFolder) {
    // Cheapest first: the package database is read only for a folder that would otherwise
    // be taken.
    return !IsSystemProgramFolder(exeFolder) && IsProgramFolderWritable(exeFolder) &&
           !platform::FolderHoldsPackageFiles(EncodeFileName(exeFolder).toStdString());
}

// Writes, erases and deletes "temp-test" beside the program; any refusal means no.
bool IsProgramFolderWritable(const QString& exeFolder) {
    const fs::path testFile = NativePath(exeFolder + "temp-test");
    const bool writable =
        WriteWholeFile(testFile, "[testsection]\ntest=test\n") && WriteWholeFile(testFile, "");
    std::error_code ignored;
    fs::remove(testFile, ignored);
    return writable;
}
