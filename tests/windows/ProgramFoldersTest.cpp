// SPDX-License-Identifier: GPL-3.0-or-later
// The system's program folders are never a portable copy's home, however they are spelled;
// every other writable folder is.
#include <QDir>
#include <QFile>
#include <QUuid>

#include "platform/ProgramFolders.h"
#include "settings/AppPaths.h"
#include "windows/WindowsTestSupport.h"

#include <shlobj.h>

namespace {

QString KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}

bool IsSystem(const QString& folder) {
    return platform::IsSystemProgramFolder(folder.toStdString());
}

QString ShortName(const QString& folder) {
    wchar_t path[MAX_PATH] = {};
    GetShortPathNameW(QDir::toNativeSeparators(folder).toStdWString().c_str(), path, MAX_PATH);
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
}

// A folder of its own inside the 64-bit program files folder, removed at the end.
class InstalledFolder {
  public:
    InstalledFolder()
        : path_(KnownFolder(FOLDERID_ProgramFiles) + "/mk-test-" +
                QUuid::createUuid().toString(QUuid::WithoutBraces) + "/") {
        QDir().mkpath(path_);
    }
    ~InstalledFolder() { QDir(path_).removeRecursively(); }
    const QString& Path() const { return path_; }

  private:
    QString path_;
};

TEST(WindowsProgramFolders, TheSystemsFoldersInAnySpellingAreNeverPortable) {
    const InstalledFolder installed;
    ASSERT_TRUE(QDir(installed.Path()).exists());
    for (REFKNOWNFOLDERID id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86,
                                FOLDERID_ProgramFilesX64, FOLDERID_Windows}) {
        const QString system = KnownFolder(id);
        SCOPED_TRACE(system.toStdString());
        ASSERT_FALSE(system.isEmpty());
        EXPECT_TRUE(IsSystem(system + "/"));
        EXPECT_TRUE(IsSystem(system + "/Motivkarussell/"));
        EXPECT_TRUE(IsSystem(system.toLower() + "/motivkarussell/"));
        EXPECT_TRUE(IsSystem(system.toUpper() + "/Motivkarussell/bin/"));
        EXPECT_FALSE(IsSystem(system + " Extra/"));
        EXPECT_FALSE(IsSystem(system + "x/Motivkarussell/"));
    }
    EXPECT_TRUE(IsSystem(ShortName(installed.Path())));
    EXPECT_FALSE(IsSystem(QDir::fromNativeSeparators(QDir::tempPath()) + "/"));
    EXPECT_FALSE(IsSystem("C:/"));
    EXPECT_FALSE(IsSystem("C:/Motivkarussell/"));
}

// Writable or not, an installed copy keeps its settings under AppData and leaves its
// folder untouched: a "temp-test" standing there keeps its content. A copy elsewhere is
// portable.
TEST(WindowsProgramFolders, AnInstalledCopyKeepsItsSettingsUnderAppData) {
    const QString name = "mk-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString perUser = GetUserSettingsFolder(name + ".exe");
    ASSERT_TRUE(perUser.endsWith("/QX-Werk/" + name + "/")) << perUser.toStdString();

    const InstalledFolder installed;
    // Writable here, so that only its place can keep the settings out.
    ASSERT_TRUE(IsProgramFolderWritable(installed.Path()));
    QFile probe(installed.Path() + "temp-test");
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.write("bleibt");
    probe.close();
    const AppPathSet paths = ComputeAppPaths(installed.Path() + name + ".exe");
    EXPECT_EQ(paths.settingsFolder, perUser);
    EXPECT_EQ(paths.settingsFile, perUser + name + ".ini");
    EXPECT_EQ(FileBytes(installed.Path() + "temp-test"), "bleibt");

    const TempFolder portable;
    const AppPathSet portablePaths = ComputeAppPaths(portable.Path() + "/" + name + ".exe");
    EXPECT_EQ(portablePaths.settingsFolder, portable.Path() + "/");
    QDir(perUser).removeRecursively();
}

}  // namespace
