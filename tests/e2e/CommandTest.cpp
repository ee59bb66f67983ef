// SPDX-License-Identifier: GPL-3.0-or-later
// Commands from another start of the same program file, as the menu, a keyboard shortcut
// or a script gives them.
#include "ProgramFixture.h"

#include <QFile>

#include <csignal>

#include <functional>
#include <memory>
#include <vector>

#include "app/ProgramCommand.h"

namespace e2e {
namespace {

// A mistyped command is named with the commands there are and ends with its own status,
// starting and handing over nothing; Qt's own options and words without a dash pass.
TEST_F(Program, AMistypedCommandIsNamedAndStartsNothing) {
    channels_ = QProcess::SeparateChannels;
    QString errors;
    EXPECT_EQ(RunAgain({"-nxet"}, &errors), ExitUnknownSwitch);
    for (const char* named : {"\"-nxet\"", "-next", "-show", "-quit", "--help"})
        EXPECT_TRUE(errors.contains(named)) << named << " in " << errors.toStdString();
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_FALSE(WindowVisible("."));

    StartProgram({"-style", "Fusion", "words"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(RunAgain({"--quti"}, &errors), ExitUnknownSwitch);
    EXPECT_TRUE(errors.contains("\"--quti\"")) << errors.toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(RunAgain({"-quit"}), 0);
    EXPECT_TRUE(program_.waitForFinished(15000));

    const std::unique_ptr<QProcess> help = StartAgain({"--help"});
    ASSERT_TRUE(help->waitForFinished(15000));
    EXPECT_TRUE(QString::fromUtf8(help->readAllStandardOutput()).contains("\n  6  "));
}

TEST_F(Program, SecondStartOfTheSameProgramEndsAtOnce) {
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    QProcess second;
    second.setProcessEnvironment(environment_);
    second.start(bin_ + "motivkarussell", {"-auto"});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
}

// What a keyboard shortcut or the menu entry starts while the program runs.
TEST_F(Program, NextFromAnotherStartChangesTheRootPictureEachTime) {
    ASSERT_NO_FATAL_FAILURE(StartManualWithRedAndBlue());
    const auto shown = [] { return RootPixel(1000, 740); };
    const QStringList colours = {"#FF0000", "#0000FF"};
    ASSERT_FALSE(colours.contains(shown()));

    EXPECT_EQ(RunAgain({"-next"}), 0);
    EXPECT_TRUE(WaitFor([&] { return colours.contains(shown()); })) << shown().toStdString();
    const QString first = shown();
    // Never the same picture twice in a row: the second change shows the other one.
    EXPECT_EQ(RunAgain({"--NEXT"}), 0);
    EXPECT_TRUE(WaitFor([&] { return colours.contains(shown()) && shown() != first; }))
        << shown().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
}

// "-show", or no command at all as from the menu: the window hidden in the tray shows.
TEST_F(Program, ShowFromAnotherStartMapsTheWindowHiddenInTheTray) {
    WriteSettings("Optionen=0\r\n");
    StartTrayHost();
    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    for (const QStringList& arguments : {QStringList{"-Show"}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ASSERT_FALSE(WindowVisible(kWindowTitle));
        EXPECT_EQ(RunAgain(arguments), 0);
        EXPECT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        ClickAt(WindowId(kWindowTitle), 44, 423);  // OK: back to the tray
        ASSERT_TRUE(WaitFor([] { return !WindowVisible(kWindowTitle); }));
    }
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, QuitFromAnotherStartEndsTheProgramAndSavesEverything) {
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    QFile::remove(SettingsFile());
    EXPECT_EQ(RunAgain({"--quit"}), 0);
    EXPECT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
}

TEST_F(Program, WithoutRunningCopyNextStartsTheProgramAndChanges) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram({"-next"});
    EXPECT_TRUE(WaitFor([] { return RootPixel(512, 384) == "#FF0000"; }))
        << RootPixel(512, 384).toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, WithoutRunningCopyShowStartsTheProgramWithItsWindowDespiteTheTray) {
    StartTrayHost();
    StartProgram({"--show"});
    ASSERT_TRUE(WaitFor(TrayIconShown));
    EXPECT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, WithoutRunningCopyQuitEndsAtOnceAndStartsNothing) {
    QString errors;
    EXPECT_EQ(RunAgain({"-quit"}, &errors), ExitNotRunning);
    EXPECT_TRUE(errors.contains("läuft nicht")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_FALSE(WindowVisible("."));
    // Nothing keeps the program file's channel: a plain start after it runs.
    StartProgram({"-show"});
    EXPECT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, HelpAndVersionAnswerWithoutDisplayEvenWhileTheProgramRuns) {
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    environment_.remove("DISPLAY");
    // The help in the user's language, before Qt's application object exists.
    const struct {
        QString argument;
        const char* language;
        QString start;
    } cases[] = {{"--help", "de_DE.UTF-8", "Aufruf: motivkarussell"},
                 {"-HELP", "en_US.UTF-8", "Usage: motivkarussell"},
                 {"--version", "en_US.UTF-8", "Motivkarussell " MK_PROJECT_VERSION "\n"}};
    for (const auto& c : cases) {
        environment_.insert("LC_MESSAGES", c.language);
        const std::unique_ptr<QProcess> again = StartAgain({c.argument});
        ASSERT_TRUE(again->waitForFinished(15000));
        EXPECT_EQ(again->exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(again->readAllStandardOutput()).startsWith(c.start))
            << c.argument.toStdString();
    }
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
}

// A key bound to "-next" and pressed twenty times: every start changes the picture, as
// its balloon tells the desktop's notification service, and one copy stays.
TEST_F(Program, TwentyNextStartsInARowAllChangeAndLeaveOneCopy) {
    StartSessionBusWithMonitor();
    ASSERT_NO_FATAL_FAILURE(StartManualWithRedAndBlue("Quietmode=0\r\n"));
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 20; ++i) starts.push_back(StartAgain({"-next"}));
    for (const std::unique_ptr<QProcess>& start : starts) {
        EXPECT_TRUE(start->waitForFinished(20000));
        EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start->exitCode(), 0);
    }
    const auto changes = [this] { return Monitored().count("string \"Neues Wallpaper..."); };
    EXPECT_TRUE(WaitFor([&] { return changes() == 20; }, 60s)) << changes();
    // No more follow: only time tells that none is coming.
    EXPECT_FALSE(WaitFor([&] { return changes() > 20; }, 1s)) << changes();
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
}

// A command from another start that fails in the running copy, or that the running copy
// does not answer (frozen), ends that start with its own exit status and a line on stderr.
TEST_F(Program, CommandsFromAnotherStartEndWithTheirOutcomesStatus) {
    WriteAll(pictures_ + "broken.png", "no picture at all");
    WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    const pid_t pid = static_cast<pid_t>(program_.processId());
    const struct {
        const char* what;
        QStringList arguments;
        int status;
        QString says;  // on stderr
        std::function<void()> before, after;
    } cases[] = {
        // The failure's box opens and the program runs on.
        {"failed change",
         {"-next"},
         ExitFailed,
         "gescheitert",
         {},
         [] {
             ASSERT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
             PressKeysIn(WindowId("^Motivkarussell$"), {"Return"});
             EXPECT_TRUE(WaitFor([] { return !WindowVisible("^Motivkarussell$"); }));
         }},
        {"frozen copy",
         {"-show"},
         ExitNoAnswer,
         "nicht rechtzeitig",
         [pid] { ::kill(pid, SIGSTOP); },
         [pid] { ::kill(pid, SIGCONT); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        QString errors;
        EXPECT_EQ(RunAgain(c.arguments, &errors), c.status);
        EXPECT_TRUE(errors.contains(c.says)) << errors.toStdString();
        c.after();
        EXPECT_EQ(program_.state(), QProcess::Running);
    }
    EXPECT_EQ(EndProgram(), ExitSuccess);
}

// Back through this run's pictures from another start, as a keyboard shortcut would: the
// earlier pictures come back on the root window, and none is left before the first.
TEST_F(Program, NextThriceThenPreviousTwiceShowsTheEarlierPictures) {
    WriteRotation("0", "0");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    const auto shows = [](const QString& colour) {
        return WaitFor([&] { return RootPixel(1000, 740) == colour; });
    };
    // In order from the start of the sorted list: green, blue, red.
    for (const char* colour : {"#00FF00", "#0000FF", "#FF0000"}) {
        ASSERT_EQ(RunAgain({"-next"}), 0);
        EXPECT_TRUE(shows(colour)) << colour << " " << RootPixel(1000, 740).toStdString();
    }
    for (const char* colour : {"#0000FF", "#00FF00"}) {
        ASSERT_EQ(RunAgain({"-previous"}), 0);
        EXPECT_TRUE(shows(colour)) << colour << " " << RootPixel(1000, 740).toStdString();
    }
    QString errors;
    EXPECT_EQ(RunAgain({"--Previous"}, &errors), ExitRefused);
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(RootPixel(1000, 740), "#00FF00");
    // Forward again through the pictures stepped back over.
    EXPECT_EQ(RunAgain({"-next"}), 0);
    EXPECT_TRUE(shows("#0000FF")) << RootPixel(1000, 740).toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nIndex=2\r\n"));
}

}  // namespace
}  // namespace e2e
