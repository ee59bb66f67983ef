// SPDX-License-Identifier: GPL-3.0-or-later
// Ends by signal or command, also while a box is open or a save fails.
#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QPoint>

#include <sys/stat.h>

#include "app/ProgramCommand.h"

namespace e2e {
namespace {

TEST_F(Program, EverySignalOfTheSessionsEndClosesTheOrdinaryWay) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(SettingsFile());
        StartProgram({"-show"});
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        EXPECT_EQ(EndProgram(signal), 0);
        EXPECT_TRUE(FileBytes(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
    }
}

// A request to end (kill, Ctrl+C, a hang-up) ends the program also while a modal box or
// dialog is open, saving everything it can; what cannot be saved is reported where the
// user still sees it, without a box.
TEST_F(Program, SignalsEndTheProgramWhileAModalBoxIsOpen) {
    StartSessionBusWithMonitor();
    channels_ = QProcess::SeparateChannels;
    const QString box = "^Motivkarussell$";
    const struct {
        int signal;
        QPoint button;  // in the settings window; none: the box comes at start
        QString title;
        int status;
    } cases[] = {{SIGTERM, {}, box, ExitFailure},  // the list file could not be saved
                 {SIGINT, {128, 383}, "^Info über Motivkarussell$", ExitSuccess},
                 {SIGHUP, {316, 383}, "^Hintergrundfarbe wählen$", ExitSuccess}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + std::to_string(c.signal));
        QFile::remove(SettingsFile());
        const bool brokenList = c.button.isNull();
        // A folder where the list file belongs: saving the list fails, at start and on
        // the way out.
        if (brokenList) QDir().mkpath(ListFile());
        StartProgram(brokenList ? QStringList() : QStringList{"-show"});
        if (!brokenList) {
            ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
            ClickAt(WindowId(kWindowTitle), c.button.x(), c.button.y());
        }
        ASSERT_TRUE(WaitFor([&] { return WindowVisible(c.title); }));
        QFile::remove(SettingsFile());
        EXPECT_EQ(EndProgramPromptly(c.signal), c.status);
        EXPECT_TRUE(FileBytes(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
        const QString errors = QString::fromLocal8Bit(program_.readAllStandardError());
        if (brokenList) {
            const QString listError = errors.section('\n', -2, -2).section(": ", 1);
            ASSERT_FALSE(listError.isEmpty()) << errors.toStdString();
            EXPECT_TRUE(WaitFor([&] {
                return Monitored().contains("string \"" + listError.left(40));
            })) << listError.toStdString();
            QDir(ListFile()).removeRecursively();
        } else {
            EXPECT_FALSE(errors.contains("motivkarussell:")) << errors.toStdString();
        }
    }
}

// A "-quit" whose save fails leaves the program running with the failure's box open
// inside its window's close, and the start that asked says so. A second "-quit" then is
// refused; a signal ends the program at once, reporting what it could not save.
TEST_F(Program, QuitWhoseSaveFailsIsReportedAndASignalThenEndsTheProgram) {
    StartSessionBusWithMonitor();
    channels_ = QProcess::SeparateChannels;
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    // A folder where the list file belongs: no save of it succeeds, whoever runs the test.
    QFile::remove(ListFile());
    ASSERT_TRUE(QDir().mkpath(ListFile()));

    QString errors;
    EXPECT_EQ(RunAgain({"-quit"}, &errors), ExitFailed);
    EXPECT_TRUE(errors.contains("nicht speichern")) << errors.toStdString();
    EXPECT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
    EXPECT_EQ(program_.state(), QProcess::Running);

    EXPECT_EQ(RunAgain({"-quit"}, &errors), ExitRefused);
    EXPECT_TRUE(errors.contains("nicht ausgeführt")) << errors.toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);

    QFile::remove(SettingsFile());
    EXPECT_EQ(EndProgramPromptly(SIGTERM), ExitFailure);
    // Every other part is saved; the failure is named on stderr and in a notification.
    EXPECT_TRUE(FileBytes(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
    const QString programErrors = QString::fromLocal8Bit(program_.readAllStandardError());
    const QString lastError = programErrors.section('\n', -2, -2).section(": ", 1);
    EXPECT_TRUE(lastError.contains("Wallpaper.list")) << programErrors.toStdString();
    EXPECT_TRUE(WaitFor([&] { return Monitored().contains("string \"" + lastError.left(40)); }))
        << lastError.toStdString();
}

// A file the user made read-only, or a read-only program folder, is never written: the
// command whose save fails says so, the program stays with its box until a signal ends
// it, and every protected file keeps its bytes, inode and mode.
TEST_F(Program, ReadOnlyFilesAndFoldersAreLeftAloneAndTheSaveFailsHonestly) {
    enum Protected { Settings, List, Bitmap, Folder };
    const struct {
        const char* what;
        Protected kind;
        QString command;
        int endStatus;  // on SIGTERM afterwards: the save on the way out fails again or not
    } cases[] = {{"settings file 0444", Settings, "-quit", ExitFailure},
                 {"list file 0444", List, "-quit", ExitFailure},
                 {"bitmap 0444", Bitmap, "-next", 0},
                 {"program folder 0555", Folder, "-quit", ExitFailure}};
    channels_ = QProcess::SeparateChannels;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
        PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
        WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
        if (c.kind == List) WriteAll(ListFile(), "/nowhere/old.png\r\n");
        ASSERT_TRUE(AsOrdinaryUser()) << "cannot run the program as an ordinary user";
        StartProgram({"-show"});
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        if (c.kind == Bitmap) {
            EXPECT_EQ(RunAgain({"-next"}), 0);  // makes the bitmap
        }

        const QString kept = c.kind == Settings ? SettingsFile()
                             : c.kind == List   ? ListFile()
                             : c.kind == Bitmap ? bin_ + "Wallpaper.bmp"
                                                : bin_;
        const QByteArray path = kept.toLocal8Bit();
        ASSERT_EQ(::chmod(path.constData(), c.kind == Folder ? 0555 : 0444), 0);
        const QByteArray bytes = c.kind == Folder ? QByteArray() : FileBytes(kept);
        const QStringList entries = QDir(bin_).entryList(QDir::Files | QDir::Hidden);
        struct stat before {};
        ASSERT_EQ(::stat(path.constData(), &before), 0);

        QString errors;
        EXPECT_EQ(RunAgain({c.command}, &errors), ExitFailed) << errors.toStdString();
        EXPECT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
        EXPECT_EQ(EndProgramPromptly(SIGTERM), c.endStatus);

        struct stat after {};
        ASSERT_EQ(::stat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(FileBytes(kept), bytes);
        EXPECT_EQ(QDir(bin_).entryList(QDir::Files | QDir::Hidden), entries);
        ::chmod(path.constData(), c.kind == Folder ? 0755 : 0644);
    }
}

}  // namespace
}  // namespace e2e
