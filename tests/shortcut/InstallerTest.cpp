// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/Installer.h"
#include "support/DesktopEntry.h"
#include "support/Unprivileged.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <optional>

namespace {

constexpr std::array<const char*, 4> kFolderVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                         "TMPDIR"};

// Points the user's folders into a temporary folder for one test.
class InstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        for (size_t i = 0; i < kFolderVariables.size(); ++i) {
            saved_[i] = qEnvironmentVariableIsSet(kFolderVariables[i])
                            ? std::optional(qgetenv(kFolderVariables[i]))
                            : std::nullopt;
        }
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
    }
    void TearDown() override {
        for (size_t i = 0; i < kFolderVariables.size(); ++i) {
            if (saved_[i]) {
                qputenv(kFolderVariables[i], *saved_[i]);
            } else {
                qunsetenv(kFolderVariables[i]);
            }
        }
    }

    QString Autostart() const { return home_.path() + "/config/autostart"; }
    QString AutostartEntry() const { return Autostart() + "/motivkarussell.desktop"; }

    QTemporaryDir home_;
    std::array<std::optional<QByteArray>, kFolderVariables.size()> saved_;
};

// The keys of the entry's "[Desktop Entry]" group, values still escaped.
QMap<QString, QString> ReadEntry(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    for (const QString& line : lines.mid(1)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

TEST_F(InstallerTest, AutostartEntryStartsTheProgramWithItsArgumentsInItsFolder) {
    EXPECT_TRUE(CreateAutostartShortcut("Motivkarussell", "/opt/mk/motivkarussell", "-auto"));
    const QMap<QString, QString> entry = ReadEntry(AutostartEntry());
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "Motivkarussell");
    // A comment of its own, in both languages, and the program's icon.
    EXPECT_EQ(entry.value("Comment"),
              "Changes the desktop wallpaper from a folder of pictures, starting with the session");
    EXPECT_TRUE(entry.value("Comment[de]").startsWith("Wechselt das Hintergrundbild"));
    EXPECT_EQ(entry.value("Icon"), "motivkarussell");
    EXPECT_EQ(testsupport::ParseExec(entry.value("Exec")),
              QStringList({"/opt/mk/motivkarussell", "-auto"}));
    EXPECT_EQ(entry.value("Path"), "/opt/mk/");
    QProcess validate;
    validate.start("desktop-file-validate", {AutostartEntry()});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput(), "");
}

TEST_F(InstallerTest, KindsChooseTheFolderAndKindsWithoutOneWriteNothing) {
    QDir().mkpath(home_.path() + "/Desktop");
    const QString anyFolder = home_.path() + "/elsewhere";
    QDir().mkpath(anyFolder);
    const struct {
        std::uint8_t kind;
        QString expected;  // empty: no entry, LinkPath untouched
    } cases[] = {
        {KindDesktop, home_.path() + "/Desktop/Mk.desktop"},
        {KindQuickLaunch, {}},
        {KindSendTo, {}},
        {KindStartMenu, home_.path() + "/data/applications/Mk.desktop"},
        {KindAnyFolder, anyFolder + "/Mk.desktop"},
        {KindAutostart, Autostart() + "/Mk.desktop"},
        {6, {}},
        {255, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QString linkPath = "untouched";
        CreateShellShortcut("/opt/mk/Mk.exe", c.kind, c.kind == KindAnyFolder ? anyFolder : "", "",
                            "-auto", "Mk", linkPath);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(linkPath, "untouched");
        } else {
            EXPECT_EQ(linkPath, c.expected);
            EXPECT_TRUE(QFile::exists(c.expected));
        }
    }
}

TEST_F(InstallerTest, SubFolderIsUsedButNotCreated) {
    QString linkPath;
    CreateShellShortcut("/opt/mk/Mk", KindStartMenu, "Tools", "", "", "Mk", linkPath);
    EXPECT_EQ(linkPath, home_.path() + "/data/applications/Tools/Mk.desktop");
    EXPECT_FALSE(QFile::exists(linkPath));

    QDir().mkpath(home_.path() + "/data/applications/Tools");
    CreateShellShortcut("/opt/mk/Mk", KindStartMenu, "Tools", "/work", "", "Mk", linkPath);
    EXPECT_EQ(ReadEntry(linkPath).value("Path"), "/work");
}

TEST_F(InstallerTest, EntryIsNamedAfterTheProgramFile) {
    const struct {
        const char* target;
        const char* entry;
    } cases[] = {
        {"/opt/mk/Motivkarussell.exe", "Motivkarussell.desktop"},
        {"/opt/mk/motivkarussell", "motivkarussell.desktop"},
        {"/opt/mk.d/prog", "prog.desktop"},
        {"/opt/mk/my.prog.bin", "my.prog.desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        QString linkPath;
        CreateShellShortcut(c.target, KindAutostart, "", "", "", "x", linkPath);
        EXPECT_EQ(linkPath, Autostart() + "/" + c.entry);
        EXPECT_TRUE(QFile::exists(linkPath));
    }
}

TEST_F(InstallerTest, RepeatingReplacesTheOneEntry) {
    CreateAutostartShortcut("Erster", "/opt/mk/motivkarussell", "-auto");
    CreateAutostartShortcut("Zweiter", "/opt/mk/motivkarussell", "-auto");
    EXPECT_EQ(QDir(Autostart()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"motivkarussell.desktop"}));
    EXPECT_EQ(ReadEntry(AutostartEntry()).value("Name"), "Zweiter");
}

TEST(RegSwitch, IsExactlyOneRegArgumentInAnyLetterCase) {
    const struct {
        QStringList arguments;
        bool reg;
    } cases[] = {
        {{"-REG"}, true},       {{"-Reg"}, true},   {{"-reg"}, true}, {{"-reg", "x"}, false},
        {{"x", "-reg"}, false}, {{}, false},        {{"reg"}, false}, {{"-regx"}, false},
        {{"-auto"}, false},     {{" -reg"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(IsRegSwitch(c.arguments), c.reg);
    }
}

// Program paths with characters that the Exec rules reserve.
const QStringList kAwkwardFolders = {
    "with blank",   "double\"quote", "dollar$HOME", "back\\slash",    "percent%f",
    "single'quote", "back`tick`",    "  lead",      "semi;colon&amp",
};

TEST_F(InstallerTest, ExecOfAnAwkwardPathParsesBackToTheSameArguments) {
    for (const QString& folder : kAwkwardFolders) {
        SCOPED_TRACE(folder.toStdString());
        const QString target = "/opt/" + folder + "/motivkarussell";
        QString linkPath;
        CreateShellShortcut(target, KindAutostart, "", "", "-auto", "Motivkarussell", linkPath);
        const QMap<QString, QString> entry = ReadEntry(linkPath);
        EXPECT_EQ(testsupport::ParseExec(entry.value("Exec")), QStringList({target, "-auto"}));
        EXPECT_EQ(testsupport::UnescapeValue(entry.value("Path")), "/opt/" + folder + "/");
    }
}

// GLib's launcher reads the entry as desktops do: the program it starts records its
// arguments and working folder. (GLib looks the program up before it resolves "%%",
// so the percent sign is tried in an argument here, in the path above.)
TEST_F(InstallerTest, DesktopLauncherStartsAnAwkwardPathWithTheSameArguments) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "gio is not installed";
    const QString record = home_.path() + "/record";
    const QString folder = home_.path() + "/a b\"c$HOME\\d'e`f`";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/motivkarussell";
    QFile script(target);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n{ pwd; for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
        "\"$RECORD\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString linkPath;
    CreateShellShortcut(target, KindAutostart, "", "", "-auto 50%", "Motivkarussell", linkPath);
    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("RECORD", record);
    launch.setProcessEnvironment(environment);
    launch.start(gio, {"launch", linkPath});
    ASSERT_TRUE(launch.waitForFinished(20000));
    // The script creates the record before it writes it: wait for its last line.
    const auto recorded = [&record] {
        QFile result(record);
        return result.open(QIODevice::ReadOnly) ? QString::fromUtf8(result.readAll()) : QString();
    };
    testsupport::WaitFor([&] { return recorded().endsWith("50%\n"); }, std::chrono::seconds(10));
    EXPECT_EQ(recorded(), folder + "\n" + target + "\n-auto\n50%\n")
        << launch.readAllStandardError().toStdString();
}

// No exception: the "-reg" switch writes the entry silently; the command reports false.
TEST_F(InstallerTest, UnwritableAutostartFolderIsNoErrorButWritesNothing) {
    // Folders the unprivileged check below may enter but not write.
    QDir().mkpath(Autostart());
    for (const QString& folder : {home_.path(), home_.path() + "/config", Autostart()}) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    }
    const QString entry = AutostartEntry();
    const auto failure = testsupport::RunUnprivileged([&]() -> std::string {
        try {
            if (CreateAutostartShortcut("Motivkarussell", "/opt/mk/motivkarussell", "-auto"))
                return "reported as written";
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
        return QFile::exists(entry) ? "an entry was written" : "";
    });
    if (!failure) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(*failure, "");
}

}  // namespace
