// SPDX-License-Identifier: GPL-3.0-or-later
// Starts: without a display, the very first start, where the settings live, names the
// file system holds as bytes, the list file of an earlier run, the window's title.
#include "ProgramFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "app/ProgramCommand.h"
#include "support/FirstSave.h"

namespace e2e {
namespace {

// Without a display the program says which one it could not open and ends with 1,
// instead of the toolkit's abort.
TEST_F(Program, StartWithoutAUsableDisplayNamesItAndEndsWithOne) {
    const UnservedDisplay unserved;
    ASSERT_FALSE(unserved.Name().isEmpty());
    const struct {
        QString display;
        QString named;
    } cases[] = {{QString(), "DISPLAY"}, {unserved.Name(), '"' + unserved.Name() + '"'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        QProcessEnvironment environment = environment_;
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        if (!c.display.isEmpty()) environment.insert("DISPLAY", c.display);
        QProcess start;
        start.setProcessEnvironment(environment);
        start.start(bin_ + "motivkarussell", {});
        ASSERT_TRUE(start.waitForFinished(15000));
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start.exitCode(), 1);
        EXPECT_TRUE(start.readAllStandardError().contains(c.named.toUtf8()));
    }
}

// Qt would abort without a display: the start says which one is missing, in the user's
// language although Qt has not started yet.
TEST_F(Program, WithoutDisplayTheStartSaysSoInTheUsersLanguage) {
    environment_.remove("DISPLAY");
    const struct {
        const char* language;
        QString says;
    } cases[] = {{"de_DE.UTF-8", "Keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt."},
                 {"en_US.UTF-8", "No display: neither DISPLAY nor WAYLAND_DISPLAY is set."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        environment_.insert("LC_MESSAGES", c.language);
        QString errors;
        EXPECT_EQ(RunAgain({}, &errors), ExitFailure);
        EXPECT_EQ(errors.trimmed(), "motivkarussell: " + c.says);
    }
}

// Installs, with the real dpkg into a package database of its own under `admin`, a
// package that owns the file `owned`.
bool InstallPackageOwning(const QString& owned, const QString& admin) {
    const QString tree = admin + "-package";
    QDir().mkpath(tree + "/DEBIAN");
    QDir().mkpath(tree + QFileInfo(owned).path());
    QDir().mkpath(admin + "/info");
    QDir().mkpath(admin + "/updates");
    WriteAll(admin + "/status", "");
    WriteAll(tree + owned, "owned by a package\n");
    WriteAll(tree + "/DEBIAN/control",
             "Package: mk-test-owner\nVersion: 1\nArchitecture: all\n"
             "Maintainer: Test <test@example.org>\nDescription: owns a file\n");
    return QProcess::execute("dpkg-deb", {"--root-owner-group", "-b", tree, tree + ".deb"}) == 0 &&
           QProcess::execute("dpkg", {"--admindir=" + admin, "--instdir=/", "--force-not-root",
                                      "--force-bad-path", "-i", tree + ".deb"}) == 0 &&
           QFile::exists(owned);
}

// A folder that holds files of an installed package belongs to that package, even when
// the program there may write into it: the settings go to the user's folder.
TEST_F(Program, ProgramInAFolderOfAnInstalledPackageKeepsItsSettingsPerUser) {
    const QString admin = root_.path() + "/dpkg";
    ASSERT_TRUE(InstallPackageOwning(bin_ + "owned", admin));
    environment_.insert("DPKG_ADMINDIR", admin);
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_EQ(QDir(bin_).entryList(QDir::Files), QStringList({"motivkarussell", "owned"}));
    const QString perUser =
        root_.path() + "/XDG_CONFIG_HOME/QX-Werk/motivkarussell/motivkarussell.ini";
    EXPECT_TRUE(FileBytes(perUser).contains("[hintergrundbildeinstellungen]"));
}

TEST_F(Program, FirstStartShowsTheWindowWithoutTrayAndKillSavesTheFirstCompleteSave) {
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }, kAfterTheTrayWait));
    EXPECT_FALSE(TrayIconShown());
    EXPECT_EQ(EndProgram(SIGTERM), 0);

    const QByteArray expected = testsupport::FirstSaveBytes(pictures_);
    EXPECT_EQ(FileBytes(SettingsFile()), expected);
    EXPECT_TRUE(QFile::exists(ListFile()));
    EXPECT_EQ(FileBytes(ListFile()), QByteArray());  // the pictures folder is empty
}

// Two program files in two writable folders beside the installed program's per-user folder
// in one XDG_CONFIG_HOME: each portable copy starts from a copy of the per-user settings,
// keeps its own from then on, and the per-user folder keeps every file it held.
TEST_F(Program, TwoPortableCopiesNeverTakeEachOthersSettings) {
    const QString perUser = root_.path() + "/XDG_CONFIG_HOME/QX-Werk/motivkarussell/";
    const QString stick = root_.path() + "/stick/";
    QDir().mkpath(stick);
    ASSERT_TRUE(QFile::copy(MK_PROGRAM, stick + "motivkarussell"));
    PngPicture(pictures_ + "red/red.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "blue/blue.png", QColor(0, 0, 255));
    const auto installedSettings = [&](const char* folder) {
        return "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=1\r\n"
               "usedateiliste=0\r\nverzeichnis=" +
               (pictures_ + folder).toUtf8() + "\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n";
    };
    // What the installed program left: its desktop shows its Wallpaper.bmp.
    std::map<QString, QByteArray> installed{{"motivkarussell.ini", installedSettings("red/")},
                                            {"motivkarussell.bak", installedSettings("red/")},
                                            {"Wallpaper.list", "/elsewhere/old.png\r\n"},
                                            {"Wallpaper.bmp", "BM the installed one's"}};
    for (const auto& [name, bytes] : installed) WriteAll(perUser + name, bytes);
    const auto perUserUntouched = [&] {
        for (const auto& [name, bytes] : installed)
            EXPECT_EQ(FileBytes(perUser + name), bytes) << name.toStdString();
        EXPECT_EQ(QDir(perUser).entryList(QDir::Files).size(), installed.size());
    };
    const auto run = [&](const QString& folder, const char* colour) {
        program_.setProcessEnvironment(environment_);
        program_.start(folder + "motivkarussell", {});
        ASSERT_TRUE(program_.waitForStarted(10000));
        EXPECT_TRUE(WaitFor([&] { return RootPixel(512, 384) == colour; }))
            << folder.toStdString() << " shows " << RootPixel(512, 384).toStdString();
        EXPECT_EQ(EndProgram(), 0);
    };

    run(bin_, "#FF0000");  // the per-user settings, copied
    perUserUntouched();
    EXPECT_TRUE(FileBytes(bin_ + "motivkarussell.ini").contains("red/\r\n"));
    EXPECT_FALSE(QFile::exists(bin_ + "Wallpaper.bmp") &&
                 FileBytes(bin_ + "Wallpaper.bmp") == installed["Wallpaper.bmp"]);

    // The installed program meanwhile changes its folder; the second copy starts from that.
    installed["motivkarussell.ini"] = installedSettings("blue/");
    WriteAll(perUser + "motivkarussell.ini", installed["motivkarussell.ini"]);
    run(stick, "#0000FF");
    perUserUntouched();

    // The first copy keeps its own settings and takes nothing new from the per-user folder.
    run(bin_, "#FF0000");
    perUserUntouched();
    EXPECT_TRUE(FileBytes(bin_ + "motivkarussell.ini").contains("red/\r\n"));
    EXPECT_TRUE(FileBytes(stick + "motivkarussell.ini").contains("blue/\r\n"));
}

// Until a run mode is chosen the program changes nothing: the very first start shows the
// window also where a tray icon would do, the run modes in the focus (Space chooses the
// first), and the elapsed-time line stays empty. Later starts live in the tray.
TEST_F(Program, TheVeryFirstStartShowsTheWindowAtTheRunModesDespiteTheTray) {
    StartTrayHost();
    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    const QString window = WindowId(kWindowTitle);
    // The line's strip at the window's foot holds no text, only the window's colour.
    const QString strip =
        Output("bash", {"-c", "xwd -silent -id " + window +
                                  " | convert xwd:- -crop 340x40+16+452 -format '%k' info:"});
    EXPECT_EQ(strip, "1") << "colours in the elapsed-time line's strip: " << strip.toStdString();
    PressKeysIn(window, {"space"});
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nOptionen=0\r\n"));

    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    EXPECT_FALSE(WaitFor(SettingsWindowShown, kNoWindowWatch));
    EXPECT_EQ(EndProgram(), 0);
}

// Qt appends the program's name to a title that does not end with it: the title names
// it once in both languages.
TEST_F(Program, TheWindowTitleNamesTheProgramOnceInBothLanguages) {
    const struct {
        const char* language;
        QString title;
    } cases[] = {{"de_DE.UTF-8", "Einstellungen Motivkarussell"},
                 {"en_US.UTF-8", "Settings \u2014 Motivkarussell"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        environment_.insert("LC_MESSAGES", c.language);
        StartProgram({"-show"});
        ASSERT_TRUE(WaitFor([] { return WindowVisible("Motivkarussell"); }));
        const QString window = WindowId("Motivkarussell");
        EXPECT_EQ(Output("xdotool", {"getwindowname", window}), c.title);
        EXPECT_EQ(EndProgram(), 0);
    }
}

TEST_F(Program, RunModeOneShowsAPictureOfTheFolderOnTheRootWindow) {
    const QString red = PngPicture(pictures_ + "holiday/red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram();
    EXPECT_TRUE(WaitFor([] { return RootPixel(512, 384) == "#FF0000"; }))
        << RootPixel(512, 384).toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_EQ(FileBytes(ListFile()), red.toUtf8() + "\r\n");
    EXPECT_TRUE(QFile::exists(bin_ + "Wallpaper.bmp"));
}

TEST_F(Program, SecondStartTakesTheListFileWithoutScanning) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    const QString blue = PngPicture(root_.path() + "/elsewhere/blue.png", QColor(0, 0, 255));
    const QByteArray list = blue.toUtf8() + "\r\n";
    WriteAll(ListFile(), list);
    WriteSettings("Optionen=1\r\nusedateiliste=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram();
    EXPECT_TRUE(WaitFor([] { return RootPixel(10, 700) == "#0000FF"; }))
        << RootPixel(10, 700).toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_EQ(FileBytes(ListFile()), list);
}

// Names as the file system holds them: bytes, here Latin-1 ones that are not UTF-8.
QByteArray ReadAt(const std::filesystem::path& path) {
    return QByteArray::fromStdString(testsupport::ReadFile(path));
}

void SavePngAt(const std::filesystem::path& path, const QColor& colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    testsupport::WriteFile(path, png.toStdString());
}

// A portable copy on an old stick: program folder, picture folder and picture carry the
// byte \xE9 (Latin-1 "é"). The picture is shown, listed, the folder saved, and a second
// start reads both back and shows the same file.
TEST_F(Program, Latin1NamesOfProgramFolderPictureFolderAndPictureWorkThroughout) {
    const std::string root = root_.path().toStdString();
    const std::string programFolder = root + "/Programme-caf\xE9/";
    const std::string pictureFolder = root + "/Bilder-\xE9t\xE9/";
    const std::string picture = pictureFolder + "caf\xE9.png";
    // QTemporaryDir cannot name these folders to remove them.
    const std::unique_ptr<void, std::function<void(void*)>> removeAtEnd(this, [&](void*) {
        std::error_code ignored;
        for (const std::string& folder : {programFolder, pictureFolder}) {
            std::filesystem::remove_all(folder, ignored);
        }
    });
    std::filesystem::create_directories(programFolder);
    std::filesystem::copy_file(MK_PROGRAM, programFolder + "motivkarussell");
    // QProcess cannot name such a path; the program resolves the link to its real folder.
    std::filesystem::create_symlink(programFolder + "motivkarussell", root + "/start-mk");
    SavePngAt(picture, QColor(255, 0, 0));
    const std::string settings = programFolder + "motivkarussell.ini";
    testsupport::WriteFile(settings,
                           "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=1\r\n"
                           "usedateiliste=1\r\nverzeichnis=" +
                               pictureFolder + "\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");

    const auto start = [this] {
        program_.setProcessEnvironment(environment_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(root_.path() + "/start-mk", {});
        ASSERT_TRUE(program_.waitForStarted(10000));
    };
    start();
    EXPECT_TRUE(WaitFor([] { return RootPixel(512, 384) == "#FF0000"; }))
        << RootPixel(512, 384).toStdString();
    EXPECT_EQ(EndProgram(), 0);
    const QByteArray listed = QByteArray::fromStdString(picture) + "\r\n";
    EXPECT_EQ(ReadAt(programFolder + "Wallpaper.list"), listed);
    EXPECT_TRUE(std::filesystem::exists(programFolder + "Wallpaper.bmp"));
    const QByteArray saved = ReadAt(settings);
    EXPECT_TRUE(
        saved.contains("\r\nverzeichnis=" + QByteArray::fromStdString(pictureFolder) + "\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("[Check]\r\nWroteSuccesful=1\r\n")) << saved.toStdString();

    // The second start takes the list file, whose entry must name the same file, now blue.
    SavePngAt(picture, QColor(0, 0, 255));
    start();
    EXPECT_TRUE(WaitFor([] { return RootPixel(512, 384) == "#0000FF"; }))
        << RootPixel(512, 384).toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_EQ(ReadAt(programFolder + "Wallpaper.list"), listed);
    EXPECT_EQ(ReadAt(settings), saved);
}

}  // namespace
}  // namespace e2e
