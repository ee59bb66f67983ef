// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AppPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/PackageFiles.h"
#include "scan/FileName.h"
#include "support/QtPrinting.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Points HOME, the XDG folders and TMPDIR into a temporary folder for one test and gives
// a program folder beside them.
class AppPathsTest : public testing::Test {
  protected:
    // SetUp makes the home, config, tmp and prog folders under the temporary root, then points
    // HOME, XDG_CONFIG_HOME and TMPDIR at them. It unsets XDG_DATA_HOME and XDG_PICTURES_DIR so
    // that no value from the host leaks into the paths under test.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = fs::path(dir_.path().toStdString());
        for (const char* folder : {"home", "config", "tmp", "prog"}) {
            fs::create_directories(root_ / folder);
        }
        // Open to all, so that a check run as an unprivileged user can use them.
        for (const fs::path& folder : {root_, root_ / "home", root_ / "config", root_ / "tmp"}) {
            fs::permissions(folder, fs::perms::all);
        }
        // Each SetEnv records the variable's earlier state before changing it, so TearDown can put
        // the host environment back.
        SetEnv("HOME", root_ / "home");
        SetEnv("XDG_CONFIG_HOME", root_ / "config");
        SetEnv("TMPDIR", root_ / "tmp");
        for (const char* name : {"XDG_DATA_HOME", "XDG_PICTURES_DIR"}) UnsetEnv(name);
        // The pictures folder is the only one named in user-dirs.dirs, and it uses a name other
        // than the default. A test that sees "Bilder/" therefore knows this file was read. The
        // other folders fall back to their plain names under HOME.
        WriteFile(root_ / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    }

    // TearDown restores each saved variable: it sets it back to its earlier bytes, or unsets it
    // when it was unset before the test.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                qputenv(name.c_str(), *value);
            } else {
                qunsetenv(name.c_str());
            }
        }
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;  // names that are not UTF-8 defeat QTemporaryDir
        fs::remove_all(root_, ignored);
    }

    void SetEnv(const char* name, const fs::path& value) {
        Save(name);
        qputenv(name, QByteArray::fromStdString(value.string()));
    }
    void UnsetEnv(const char* name) {
        Save(name);
        qunsetenv(name);
    }

    // Q appends a trailing slash by default because the code under test returns folders with one,
    // for example Q(root_ / "tmp") gives ".../tmp/". Pass false for file names such as the
    // executable.
    QString Q(const fs::path& path, bool folder = true) const {
        return QString::fromStdString(path.string()) + (folder ? "/" : "");
    }
    // The expected per-user folder lies under XDG_CONFIG_HOME, a fixed parent folder and the
    // executable's base name, as the X.exe test below checks.
    fs::path PerUser() const { return root_ / "config/QX-Werk/motivkarussell"; }
    fs::path Prog() const { return root_ / "prog"; }
    QString Exe() const { return Q(Prog() / "motivkarussell", false); }

    // Names lists only direct entries and does not recurse, so a test can assert exactly which
    // files and folders a folder holds.
    static std::set<std::string> Names(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path root_;

  private:
    // Only the first state seen for a name is kept. Setting the same variable twice in one test
    // still restores the value from before the test. An empty optional marks a variable that was
    // unset, as distinct from one set to an empty string.
    void Save(const char* name) {
        if (saved_.count(name)) return;
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                       : std::optional<QByteArray>();
    }

    QTemporaryDir dir_;
    std::map<std::string, std::optional<QByteArray>> saved_;
};

// Each numeric folder id maps to the path it must yield under the fake HOME or config folder. Ids
// that map to an empty string must return exactly "".
TEST_F(AppPathsTest, SpecialFoldersFollowTheXdgSettings) {
    const QString home = Q(root_ / "home");
    const std::map<int, QString> expected{
        {26, Q(root_ / "config")},
        {7, Q(root_ / "config/autostart")},
        {40, home},
        {39, home + "Bilder/"},
        {5, home + "Documents/"},
        {13, home + "Music/"},
        {14, home + "Videos/"},
        {0, home + "Desktop/"},
        {16, home + "Desktop/"},
        {2, home + ".local/share/applications/"},
        {20, home + ".local/share/fonts/"},
        // no meaning on Linux
        {9, ""},
        {6, ""},
        {38, ""},
        {32, ""},
        {17, ""},
        {1, ""},
        {8, ""},
        {36, ""},
    };
    for (const auto& [csidl, folder] : expected) {
        // The id is streamed on failure so a wrong entry can be told apart from the others.
        EXPECT_EQ(GetSpecialFolder(csidl), folder) << "CSIDL " << csidl;
    }
}

TEST_F(AppPathsTest, TempFolderEndsInSlashAndIsAnErrorWhenMissing) {
    EXPECT_EQ(GetTempFolder(), Q(root_ / "tmp"));
    // A TMPDIR that names a missing folder must raise std::runtime_error, and its message must
    // contain the folder's name.
    SetEnv("TMPDIR", root_ / "no-such-folder");
    try {
        GetTempFolder();
        ADD_FAILURE() << "no error for a missing temporary folder";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("no-such-folder"), std::string::npos)
            << error.what();
    }
}

TEST_F(AppPathsTest, PerUserFolderIsNamedAfterTheProgramAndMade) {
    // The extension is dropped: "/opt/Werkzeug/X.exe" leads to a folder named X. The folder must
    // exist after the call, not merely be named.
    const QString folder = GetUserSettingsFolder("/opt/Werkzeug/X.exe");
    EXPECT_EQ(folder, Q(root_ / "config/QX-Werk/X"));
    EXPECT_TRUE(fs::is_directory(root_ / "config/QX-Werk/X"));
}

TEST_F(AppPathsTest, UnwritableProgramFolderKeepsEverythingInThePerUserFolder) {
    WriteFile(PerUser() / "Wallpaper.list", "list");
    fs::permissions(PerUser(), fs::perms::all);
    // Root ignores mode bits, so the folder is made read-only (0555) only for other users.
    // RunUnprivileged is then relied on to drop rights.
    if (geteuid() != 0) fs::permissions(Prog(), fs::perms(0555));
    const QString exe = Exe();
    const QString perUser = Q(PerUser());
    const fs::path prog = Prog();
    const QString home = Q(root_ / "home");

    // The lambda reports mismatches as text instead of using EXPECT. An empty string means every
    // path matched, and no value at all means the check could not run.
    const auto failure = testsupport::RunUnprivileged([&]() -> std::string {
        const AppPathSet paths = ComputeAppPaths(exe);
        std::string problems;
        const auto check = [&](const char* what, const QString& actual, const QString& wanted) {
            if (actual != wanted) {
                problems += std::string(what) + ": " + actual.toStdString() + " instead of " +
                            wanted.toStdString() + "\n";
            }
        };
        check("SettingsFolder", paths.settingsFolder, perUser);
        check("SettingsFile", paths.settingsFile, perUser + "motivkarussell.ini");
        check("ExeFolder", paths.exeFolder, Q(prog));
        check("ExeName", paths.exeName, "motivkarussell");
        check("PicturesFolder", paths.picturesFolder, home + "Bilder/");
        check("ProfileFolder", paths.profileFolder, home);
        // The downloads folder is expected without a trailing slash, unlike every other folder in
        // the set.
        check("DownloadsFolder", paths.downloadsFolder, home + "Downloads");
        check("StartupFolder", paths.startupFolder, Q(root_ / "config/autostart"));
        check("TempFolder", paths.tempFolder, Q(root_ / "tmp"));
        // Nothing may be written into the read-only program folder, and the per-user list must
        // stay where it was.
        if (!fs::is_empty(prog)) problems += "the program folder is not empty\n";
        if (ReadFile(PerUser() / "Wallpaper.list") != "list") problems += "the list moved\n";
        return problems;
    });
    // Owner rights are restored before any assertion or skip, so TearDown can still remove the
    // folder.
    fs::permissions(Prog(), fs::perms::owner_all);
    if (!failure) GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_EQ(*failure, "");
}

TEST_F(AppPathsTest, WritableProgramFolderIsUsedAndNoTestFileStays) {
    // Both a plain name and one ending in ".exe" are tried. The settings file is the base name
    // plus ".ini", for example X.exe gives X.ini.
    for (const auto& [exeName, iniName] :
         std::map<QString, QString>{{"motivkarussell", "motivkarussell.ini"}, {"X.exe", "X.ini"}}) {
        const AppPathSet paths = ComputeAppPaths(Q(Prog()) + exeName);
        EXPECT_EQ(paths.settingsFolder, Q(Prog()));
        EXPECT_EQ(paths.settingsFile, Q(Prog()) + iniName);
        EXPECT_EQ(paths.exeName, exeName);
        // The writability probe must remove its own test file each time.
        EXPECT_TRUE(fs::is_empty(Prog())) << "temp-test or other files left behind";
    }
    EXPECT_TRUE(fs::is_directory(PerUser()));
    EXPECT_TRUE(IsProgramFolderWritable(Q(Prog())));
    EXPECT_TRUE(fs::is_empty(Prog()));
}

// Root may write into /opt or /usr/bin; the program there still keeps its settings per user
// and writes nothing beside itself, not even the probe.
TEST_F(AppPathsTest, SystemProgramFolderIsNeverTheSettingsHome) {
    // The prefix needs its trailing slash and must be at the start. "/usr" and "/optional/" do not
    // match, and "/home/a/usr/" has "usr/" only in its middle.
    for (const char* folder : {"/usr/", "/opt/", "/bin/", "/sbin/"})
        EXPECT_TRUE(IsSystemProgramFolder(QString(folder) + "x/")) << folder;
    for (const char* folder : {"/usr", "/home/a/usr/", "/optional/", "/"})
        EXPECT_FALSE(IsSystemProgramFolder(folder)) << folder;

    // A pid-named folder in the real /opt is used. Only a process allowed to create it, usually
    // root, runs the rest, and it must still get the per-user folder.
    const fs::path installed =
        fs::path("/opt") / ("motivkarussell-test-" + std::to_string(getpid()));
    std::error_code error;
    if (!fs::create_directories(installed, error)) GTEST_SKIP() << "cannot make a folder in /opt";
    const QString exe = Q(installed) + "motivkarussell";
    const AppPathSet paths = ComputeAppPaths(exe);
    EXPECT_EQ(paths.settingsFolder, Q(PerUser()));
    EXPECT_TRUE(fs::is_empty(installed)) << "the program wrote beside itself";
    fs::remove_all(installed, error);
}

// dpkg's lists name one path per line; a folder counts when a line names an entry directly
// inside it.
TEST_F(AppPathsTest, PackageDatabaseTellsWhichFoldersHoldInstalledFiles) {
    // The fake database lives under DPKG_ADMINDIR. Only the .list file is expected to count:
    // "/srv/other/" appears only in .md5sums and is not held.
    const fs::path admin = root_ / "dpkg";
    WriteFile(admin / "info/owner.list", "/.\n/srv\n/srv/app\n/srv/app/tool\n/srv/app/doc/x");
    WriteFile(admin / "info/owner.md5sums", "0  srv/other/tool\n");
    SetEnv("DPKG_ADMINDIR", admin);
    const struct {
        const char* folder;
        bool held;
    } cases[] = {{"/srv/app/", true},    {"/srv/app", true},      {"/srv/app/doc", true},
                 {"/srv", true},         {"/srv/ap/", false},     {"/srv/app/tool/", false},
                 {"/srv/other/", false}, {"/srv/app/bin/", false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::FolderHoldsPackageFiles(c.folder), c.held) << c.folder;

    // A database folder that does not exist makes every folder count as unowned rather than
    // raising an error.
    SetEnv("DPKG_ADMINDIR", root_ / "no-database");
    EXPECT_FALSE(platform::FolderHoldsPackageFiles("/srv/app/"));
}

// Even a writable folder is no settings' home when a package owns files in it.
TEST_F(AppPathsTest, FolderOfAnInstalledPackageIsNeverTheSettingsHome) {
    // One owned file inside prog is enough to rule the folder out, even though it is writable and
    // the program is not yet there.
    WriteFile(root_ / "dpkg/info/owner.list", "/.\n" + (Prog() / "owned").string() + "\n");
    SetEnv("DPKG_ADMINDIR", root_ / "dpkg");
    EXPECT_FALSE(IsPortableProgramFolder(Q(Prog())));
    const AppPathSet paths = ComputeAppPaths(Exe());
    EXPECT_EQ(paths.settingsFolder, Q(PerUser()));
    EXPECT_TRUE(fs::is_empty(Prog())) << "the program wrote beside itself";

    UnsetEnv("DPKG_ADMINDIR");
    // With DPKG_ADMINDIR unset, the host's own database is read. That database is expected to own
    // files in /usr/bin/.
    EXPECT_TRUE(IsPortableProgramFolder(Q(Prog())));  // no package of the real system owns it
    EXPECT_TRUE(platform::FolderHoldsPackageFiles("/usr/bin/"));
}

// What another copy of the program (the installed one) keeps in the per-user folder.
const std::map<std::string, std::string> kPerUserFiles{
    {"motivkarussell.ini", "[a]\nb=1\n"}, {"motivkarussell.bak", "[a]\nb=0\n"},
    {"Wallpaper.list", "/p/1.jpg\r\n"},   {"Wallpaper.bmp", "BM..."},
    {"Wallpaper-7.bmp", "BM..."},         {"Wallpaper.HDMI-1.bmp", "BM.."}};

// A portable copy without settings starts from the per-user settings, backup and list; the
// per-user folder keeps all it held, for the copy that uses it.
TEST_F(AppPathsTest, PortableCopyWithoutSettingsCopiesThemAndLeavesThePerUserFolderAlone) {
    // The program folder already holds an older list and the executable. The per-user list must
    // overwrite the older one, while the bitmaps and alt/notes.txt stay behind.
    for (const auto& [name, content] : kPerUserFiles) WriteFile(PerUser() / name, content);
    WriteFile(PerUser() / "alt/notes.txt", "the user's own");
    WriteFile(Prog() / "Wallpaper.list", "older list");
    WriteFile(Prog() / "motivkarussell", "the program");

    const AppPathSet paths = ComputeAppPaths(Exe());
    EXPECT_EQ(paths.settingsFolder, Q(Prog()));
    EXPECT_EQ(paths.settingsFile, Q(Prog()) + "motivkarussell.ini");
    const std::set<std::string> taken{"motivkarussell.ini", "motivkarussell.bak", "Wallpaper.list"};
    for (const std::string& name : taken)
        EXPECT_EQ(ReadFile(Prog() / name), kPerUserFiles.at(name)) << name;
    std::set<std::string> expected = taken;
    expected.insert("motivkarussell");
    EXPECT_EQ(Names(Prog()), expected);
    for (const auto& [name, content] : kPerUserFiles)
        EXPECT_EQ(ReadFile(PerUser() / name), content) << name;
    EXPECT_EQ(ReadFile(PerUser() / "alt/notes.txt"), "the user's own");
}

// Once the portable copy has settings of its own, even only their backup after a broken
// save, the per-user folder gives it nothing more.
TEST_F(AppPathsTest, PortableCopyWithSettingsOfItsOwnTakesNothing) {
    // Each round rebuilds prog from scratch so the first round's file cannot affect the second.
    // The settings file is still the .ini name when only the .bak exists.
    for (const char* own : {"motivkarussell.ini", "motivkarussell.bak"}) {
        SCOPED_TRACE(own);
        fs::remove_all(Prog());
        fs::create_directories(Prog());
        for (const auto& [name, content] : kPerUserFiles) WriteFile(PerUser() / name, content);
        WriteFile(Prog() / own, "its own");

        const AppPathSet paths = ComputeAppPaths(Exe());
        EXPECT_EQ(paths.settingsFile, Q(Prog()) + "motivkarussell.ini");
        EXPECT_EQ(Names(Prog()), std::set<std::string>{own});
        EXPECT_EQ(ReadFile(Prog() / own), "its own");
        // The count of entries shows that nothing was moved out of the per-user folder.
        EXPECT_EQ(Names(PerUser()).size(), kPerUserFiles.size());
    }
}

TEST_F(AppPathsTest, AFailedCopyLeavesTheOthersAndEverySource) {
    WriteFile(PerUser() / "Wallpaper.list", "the list");
    WriteFile(PerUser() / "motivkarussell.ini", "[a]\n");
    // A folder named like the list blocks only that copy. The settings file must still be copied,
    // and the folder must survive untouched.
    fs::create_directories(Prog() / "Wallpaper.list/occupied");  // a folder in the way

    const AppPathSet paths = ComputeAppPaths(Exe());
    EXPECT_EQ(paths.settingsFolder, Q(Prog()));
    EXPECT_TRUE(fs::is_directory(Prog() / "Wallpaper.list/occupied"));
    EXPECT_EQ(ReadFile(Prog() / "motivkarussell.ini"), "[a]\n");
    EXPECT_EQ(ReadFile(PerUser() / "Wallpaper.list"), "the list");
    EXPECT_EQ(ReadFile(PerUser() / "motivkarussell.ini"), "[a]\n");
    EXPECT_EQ(Names(Prog()), (std::set<std::string>{"Wallpaper.list", "motivkarussell.ini"}));
}

TEST_F(AppPathsTest, ProgramInsideThePerUserFolderLosesNothing) {
    WriteFile(PerUser() / "motivkarussell", "the program");
    WriteFile(PerUser() / "motivkarussell.ini", "[a]\n");
    // The program folder and the per-user folder are the same here, so the copy step must not copy
    // a file onto itself or drop either file.
    const AppPathSet paths = ComputeAppPaths(Q(PerUser()) + "motivkarussell");
    EXPECT_EQ(paths.settingsFolder, Q(PerUser()));
    EXPECT_EQ(ReadFile(PerUser() / "motivkarussell"), "the program");
    EXPECT_EQ(ReadFile(PerUser() / "motivkarussell.ini"), "[a]\n");
    EXPECT_EQ(Names(PerUser()).size(), 2u);
}

TEST_F(AppPathsTest, InitAppPathsDoesNothingOnceTheSetIsThere) {
    AppPathSet chosen;
    // The chosen folder is never created. Any recomputation in InitAppPaths would therefore give a
    // different settings folder and fail the check.
    chosen.settingsFolder = Q(root_ / "chosen");
    chosen.settingsFile = chosen.settingsFolder + "motivkarussell.ini";
    SetAppPathsForTesting(chosen);
    InitAppPaths();
    EXPECT_EQ(AppPaths().settingsFolder, chosen.settingsFolder);
    EXPECT_EQ(AppPaths().settingsFile, chosen.settingsFile);
}

}  // namespace
