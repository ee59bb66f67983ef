// SPDX-License-Identifier: GPL-3.0-or-later
// Changes on the real clock: the minutes in every locale, the run modes, a pause.
#include "ProgramFixture.h"

#include <QElapsedTimer>
#include <QPoint>

namespace e2e {
namespace {

const QStringList kRedGreenBlue = {"#FF0000", "#00FF00", "#0000FF"};

// "0,05" and "0.05" are five hundredths of a minute (3 s) whatever the locale, and the field
// and the file show the locale's own form.
TEST_F(Program, TheMinutesFieldTakesEitherSeparatorInEveryLocale) {
    const struct {
        const char* locale;
        QStringList typed;
        QByteArray written;
    } cases[] = {{"en_US.UTF-8", {"0", "comma", "0", "5"}, "0.05"},
                 {"de_DE.UTF-8", {"0", "period", "0", "5"}, "0,05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        environment_.insert("LC_NUMERIC", c.locale);
        WriteRotation("3", "10");
        Output("xsetroot", {"-solid", "black"});  // the change at start is seen as one
        RootChanges root(1000, 740);
        StartProgram({"-show"});
        ASSERT_TRUE(root.WaitForMore(1));
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        const QString window = WindowId(kWindowTitle);
        ClickAt(window, 44, 233);
        PressKeysIn(window, QStringList{"ctrl+a"} + c.typed + QStringList{"Tab"});
        const size_t typed = root.Count();
        ASSERT_TRUE(root.WaitForMore(3));
        root.ExpectSpacing(typed, 3000);
        EXPECT_EQ(EndProgram(), 0);
        EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nMinuten=" + c.written + "\r\n"));
    }
}

// The job the program is started for, on the real clock: a change at start, then one
// every interval, in order, also while the user opens and closes the window and its
// modal dialogs and sets a new interval.
TEST_F(Program, EveryMinutesChangesAgainAndAgainWhateverTheUserDoesMeanwhile) {
    WriteRotation("3", "0.04");  // 2.4 s
    StartTrayHost();
    RootChanges root(1000, 740);  // away from the window, its dialogs and the tray
    StartProgram();
    ASSERT_TRUE(root.WaitForMore(4));
    ASSERT_TRUE(WaitFor(TrayIconShown));
    EXPECT_FALSE(WindowVisible(kWindowTitle));

    // On an XEmbed tray a single click opens nothing. Watched for a second only: the changes
    // are not watched meanwhile.
    ClickAt(TrayIconWindow(), 4, 4);
    EXPECT_FALSE(WaitFor(SettingsWindowShown, 1s));
    ClickAt(TrayIconWindow(), 4, 4, 2);
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    const QString window = WindowId(kWindowTitle);
    ASSERT_TRUE(root.WaitForMore(2));

    const struct {
        QPoint button;
        QString title;
        QString closeKey;
    } dialogs[] = {{{128, 383}, "^Info über Motivkarussell$", "Return"},
                   {{316, 383}, "^Hintergrundfarbe wählen$", "Escape"}};
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.title.toStdString());
        ClickAt(window, dialog.button.x(), dialog.button.y());
        ASSERT_TRUE(WaitFor([&] { return WindowVisible(dialog.title); }));
        ASSERT_TRUE(root.WaitForMore(2));
        EXPECT_TRUE(WindowVisible(dialog.title));
        PressKeysIn(WindowId(dialog.title), {dialog.closeKey});
        ASSERT_TRUE(WaitFor([&] { return !WindowVisible(dialog.title); }));
    }
    root.ExpectSpacing(0, 2400);

    // A new interval, entered and left with the tab key: a change at once, then every 0.6 s.
    ClickAt(window, 44, 233);
    PressKeysIn(window, {"ctrl+a", "0", "period", "0", "1", "Tab"});
    const size_t newInterval = root.Count();
    ASSERT_TRUE(root.WaitForMore(5));
    root.ExpectSpacing(newInterval, 600);

    ClickAt(window, 44, 423);  // OK: back to the tray
    ASSERT_TRUE(WaitFor([] { return !WindowVisible(kWindowTitle); }));
    const size_t hidden = root.Count();
    ASSERT_TRUE(root.WaitForMore(3));
    root.ExpectSpacing(hidden, 600);
    root.ExpectCycle(0, kRedGreenBlue);

    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nMinuten=0.01\r\n"));
}

// The stored minutes mean the same under every locale the user may run, whichever
// separator the file holds, and are written back with the locale's own, as always.
TEST_F(Program, MinutesMeanTheSameUnderEveryLocale) {
    const struct {
        const char* locale;
        QByteArray stored, written;
    } cases[] = {{"C", "0,02", "0.02"},
                 {"de_DE.UTF-8", "0.02", "0,02"},
                 {"en_US.UTF-8", "0,02", "0.02"},
                 {"fr_FR.UTF-8", "0.02", "0,02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        environment_.insert("LC_ALL", c.locale);
        WriteRotation("3", c.stored);  // 1.2 s
        RootChanges root(1000, 740);
        StartProgram();
        ASSERT_TRUE(root.WaitForMore(4));
        root.ExpectSpacing(1, 1200);
        EXPECT_EQ(EndProgram(), 0);
        EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nMinuten=" + c.written + "\r\n"));
    }
}

// Minutes that are no number leave the timer off as a missing value would, but the user
// learns of it on standard error and from the desktop's notifications.
TEST_F(Program, UnreadableMinutesAreReportedAndChangeOnlyAtStart) {
    StartSessionBusWithMonitor();
    WriteRotation("3", "zehn");
    channels_ = QProcess::SeparateChannels;
    RootChanges root(1000, 740);
    StartProgram();
    ASSERT_TRUE(root.WaitForMore(1));
    EXPECT_FALSE(root.WaitForMore(1, 3s));
    ASSERT_TRUE(WaitFor([this] { return Monitored().contains("\"zehn\""); }));
    EXPECT_EQ(EndProgram(), 0);
    const QString errors = QString::fromLocal8Bit(program_.readAllStandardError());
    EXPECT_TRUE(errors.contains("\"zehn\"")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(SettingsFile())) << errors.toStdString();
}

TEST_F(Program, ChangeAtStartThenEndChangesOnceWhateverTheMinutesSay) {
    WriteRotation("2", "0.01");
    RootChanges root(1000, 740);  // watching before the change at start can happen
    StartProgram();
    ASSERT_TRUE(root.WaitForMore(1));
    EXPECT_FALSE(root.WaitForMore(1, 3s));
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
}

// "-pause" holds the changes every 0,05 minutes (3 s) for as long as it lasts; "-resume"
// starts them again, the first a full interval later.
TEST_F(Program, PauseHoldsEveryMinutesAndResumeStartsItAgain) {
    WriteRotation("3", "0,05");
    RootChanges root(1000, 740);
    StartProgram();
    ASSERT_TRUE(root.WaitForMore(2));
    EXPECT_EQ(RunAgain({"-pause"}), 0);
    EXPECT_FALSE(root.WaitForMore(1, 8s));
    // Resumed, the first change waits a full interval: the resume itself changes nothing.
    QElapsedTimer sinceResume;
    sinceResume.start();
    EXPECT_EQ(RunAgain({"-resume"}), 0);
    ASSERT_TRUE(root.WaitForMore(1, 20s));
    EXPECT_GE(sinceResume.elapsed(), 3000 - 400);
    ASSERT_TRUE(root.WaitForMore(1, 20s));
    root.ExpectSpacing(root.Count() - 2, 3000);
    root.ExpectCycle(0, kRedGreenBlue);
    // The options are untouched and the pause is not saved.
    EXPECT_EQ(EndProgram(), 0);
    const QByteArray settings = FileBytes(SettingsFile());
    EXPECT_TRUE(settings.contains("\r\nOptionen=3\r\n")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("\r\nMinuten=0.05\r\n")) << settings.toStdString();
}

}  // namespace
}  // namespace e2e
