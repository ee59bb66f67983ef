// SPDX-License-Identifier: GPL-3.0-or-later
// Shortcuts are shell links: written through the program's routines, read back through
// IShellLinkW as the shell reads them.
#include <QDir>
#include <QFile>

#include "platform/ShellFolders.h"
#include "platform/windows/ShellLink.h"
#include "shortcut/Installer.h"
#include "windows/WindowsTestSupport.h"

#include <shlobj.h>

namespace {

// The shell link stores paths with backslashes, so each expected path is converted before it is
// compared with what IShellLinkW reads back.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

TEST(WindowsShortcut, ALinkStartsTheTargetWithItsArgumentsInItsFolder) {
    TempFolder folder;
    // The folder name holds a space and a non-ASCII letter, so the target must survive both on its
    // way into the link and back out.
    const QString target = folder.Path() + "/Programm ä/Mk.exe";
    QDir().mkpath(folder.Path() + "/Programm ä");
    QString linkPath;
    // The quoted "x y" must come back unchanged as part of the arguments.
    CreateShellShortcut(target, KindAnyFolder, folder.Path(), QString(), "-auto \"x y\"",
                        "Motivkarussell", linkPath);
    // The link takes the target's base name, Mk.lnk, and not the description passed in.
    EXPECT_EQ(linkPath, folder.Path() + "/Mk.lnk");
    const std::optional<platform::ShellLinkFields> link =
        platform::ReadShellLink(linkPath.toStdString());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->target, Native(target).toStdString());
    EXPECT_EQ(link->arguments, "-auto \"x y\"");
    // The working folder is the target's folder, ending with a separator.
    EXPECT_EQ(link->workingFolder, Native(folder.Path() + "/Programm ä/").toStdString());
    EXPECT_EQ(link->description, "Motivkarussell");
}

TEST(WindowsShortcut, AutostartGoesToTheStartupFolder) {
    const QString startup = QString::fromStdString(platform::SpecialFolderPath(CSIDL_STARTUP));
    ASSERT_FALSE(startup.isEmpty());
    const QString program = QString::fromStdString(platform::ProgramFilePath());
    // The link is expected under the running test executable's name, not the name passed to
    // CreateAutostartShortcut.
    const QString link = startup + "/platform_windows_tests.lnk";
    // A link left from an earlier run is removed first so it cannot pass the test, and removed
    // again at the end so the user's startup folder keeps no test link.
    QFile::remove(link);
    CreateAutostartShortcut("Motivkarussell", program, "-auto");
    const std::optional<platform::ShellLinkFields> fields =
        platform::ReadShellLink(link.toStdString());
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, Native(program).toStdString());
    EXPECT_EQ(fields->arguments, "-auto");
    QFile::remove(link);
}

// run-under-wine passes an argument named outside the code page.
TEST(WindowsArguments, TheProgramSeesTheSystemsUtf16Arguments) {
    int count = 0;
    LPWSTR* system = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList expected;
    // Entry 0 is the program's own path, so comparison starts at 1.
    for (int i = 1; i < count; ++i) expected << QString::fromWCharArray(system[i]);
    LocalFree(system);
    if (expected.isEmpty()) GTEST_SKIP() << "run without arguments";
    EXPECT_EQ(GivenArguments(), expected);
}

}  // namespace
