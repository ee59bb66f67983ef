// SPDX-License-Identifier: GPL-3.0-or-later
// Life in the tray, a tray that comes late or restarts, and desktops without one.
#include "ProgramFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

#include <functional>

namespace e2e {

// A login where the tray comes after the program: the first change happens at once, the
// icon docks when the tray comes, and no window shows at any moment, also past the end of
// the program's wait for a tray. The tray then restarts: the icon is back within seconds,
// and a click on it opens the window.
void Program::StartBeforeTheTrayThatThenRestarts(const std::function<void()>& startTray,
                                                 const std::function<void()>& restartTray) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    QElapsedTimer sinceStart;
    sinceStart.start();
    const auto until = [&sinceStart](std::chrono::milliseconds moment) {
        return moment - std::chrono::milliseconds(sinceStart.elapsed());
    };
    StartProgram();
    EXPECT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }, 6s));
    EXPECT_FALSE(WaitFor(SettingsWindowShown, until(6s)));

    startTray();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    const QString icon = TrayIconWindow();
    EXPECT_FALSE(WaitFor(SettingsWindowShown, until(kAfterTheTrayWait)));

    restartTray();
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    EXPECT_TRUE(WaitFor([&icon] {
        const QString docked = TrayIconWindow();
        return !docked.isEmpty() && docked != icon;
    }));
    // The panel's own restart takes seconds on a loaded machine.
    EXPECT_LE(sinceRestart.elapsed(), 10000) << "the icon came back late";
    EXPECT_FALSE(SettingsWindowShown());
    ClickAt(TrayIconWindow(), 4, 4, 2);
    EXPECT_TRUE(WaitFor(SettingsWindowShown));
    EXPECT_EQ(EndProgram(), 0);
}

namespace {

TEST_F(Program, WithATrayHostTheProgramLivesInTheTray) {
    WriteSettings("Optionen=0\r\n");  // not the very first start, which shows the window
    StartTrayHost();
    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    EXPECT_FALSE(WaitFor(SettingsWindowShown, kNoWindowWatch));
    EXPECT_EQ(EndProgram(SIGINT), 0);
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

TEST_F(Program, StartedBeforeTrayerTheProgramShowsNoWindowAndKeepsItsIconAcrossRestarts) {
    StartBeforeTheTrayThatThenRestarts([this] { StartTrayHost(); },
                                       [this] {
                                           trayHost_.kill();
                                           trayHost_.waitForFinished(5000);
                                           StartTrayHost();
                                       });
}

// XFCE's panel comes with a StatusNotifierWatcher on the session bus too.
TEST_F(Program, StartedBeforeTheXfcePanelTheProgramShowsNoWindowAndKeepsItsIconAcrossRestarts) {
    if (QStandardPaths::findExecutable("xfce4-panel").isEmpty())
        GTEST_SKIP() << "xfce4-panel is not installed";
    // xfconfd, which the bus starts for the panel, reads the test's configuration folder.
    bus_.setProcessEnvironment(environment_);
    StartSessionBusWithMonitor();
    StartBeforeTheTrayThatThenRestarts([this] { StartXfcePanel(); },
                                       [this] {
                                           QProcess restart;
                                           restart.setProcessEnvironment(environment_);
                                           restart.start("xfce4-panel", {"--restart"});
                                           EXPECT_TRUE(restart.waitForFinished(10000));
                                       });
}

// Started after XFCE's panel, the program's icon is a StatusNotifierItem. The panel
// restarts with a new watcher on the bus: the item is registered with it again, and its
// activation opens the window.
TEST_F(Program, StartedAfterTheXfcePanelItsStatusNotifierItemComesBackWhenThePanelRestarts) {
    if (QStandardPaths::findExecutable("xfce4-panel").isEmpty())
        GTEST_SKIP() << "xfce4-panel is not installed";
    bus_.setProcessEnvironment(environment_);
    StartSessionBusWithMonitor();
    const auto onTheBus = [this](const QStringList& call) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(environment_);
        gdbus.start("gdbus", QStringList{"call", "--session"} + call);
        gdbus.waitForFinished(10000);
        return QString::fromUtf8(gdbus.readAllStandardOutput());
    };
    const auto watcherOwner = [&] {
        return onTheBus({"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                         "--method", "org.freedesktop.DBus.GetNameOwner",
                         "org.kde.StatusNotifierWatcher"});
    };
    const auto registeredItems = [&] {
        return onTheBus({"--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                         "/StatusNotifierWatcher", "--method",
                         "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                         "RegisteredStatusNotifierItems"});
    };
    StartXfcePanel();
    ASSERT_TRUE(WaitFor([&] { return !watcherOwner().isEmpty(); }));
    const QString firstWatcher = watcherOwner();
    WriteSettings("Optionen=-1");  // not the very first start, which shows the window
    StartProgram();
    static const QRegularExpression itemPattern(QStringLiteral("'(:[0-9.]+)/StatusNotifierItem'"));
    QString item;
    ASSERT_TRUE(WaitFor([&] {
        item = itemPattern.match(registeredItems()).captured(1);
        return !item.isEmpty();
    }));
    EXPECT_FALSE(TrayIconShown());  // no XEmbed icon beside it
    EXPECT_FALSE(WaitFor(SettingsWindowShown, kNoWindowWatch));

    QProcess restart;
    restart.setProcessEnvironment(environment_);
    restart.start("xfce4-panel", {"--restart"});
    EXPECT_TRUE(restart.waitForFinished(10000));
    EXPECT_TRUE(WaitFor([&] {
        const QString owner = watcherOwner();
        return !owner.isEmpty() && owner != firstWatcher && registeredItems().contains(item);
    })) << registeredItems().toStdString();
    EXPECT_FALSE(SettingsWindowShown());
    onTheBus({"--dest", item, "--object-path", "/StatusNotifierItem", "--method",
              "org.kde.StatusNotifierItem.Activate", "0", "0"});
    EXPECT_TRUE(WaitFor(SettingsWindowShown));
    EXPECT_EQ(EndProgram(), 0);
}

// On trays that speak StatusNotifierItem a click reaches the program only as one
// activation; it opens the window there.
TEST_F(Program, ClickOnAStatusNotifierItemIconOpensTheWindow) {
    WriteSettings("Optionen=0\r\n");
    StartSessionBusWithMonitor();
    watcher_.setProcessEnvironment(environment_);
    watcher_.start(MK_SNI_WATCHER, {});
    ASSERT_TRUE(WaitFor([this] {
        watcher_.waitForReadyRead(100);
        return watcher_.canReadLine() && watcher_.readLine().startsWith("ready");
    }));
    StartProgram();
    QString item;
    ASSERT_TRUE(WaitFor([&] {
        watcher_.waitForReadyRead(100);
        item = QString::fromUtf8(watcher_.readLine()).trimmed().section(' ', 1);
        return !item.isEmpty();
    }));
    EXPECT_FALSE(WaitFor(SettingsWindowShown, kNoWindowWatch));  // it lives in the tray
    QProcess activate;
    activate.setProcessEnvironment(environment_);
    activate.start("gdbus",
                   {"call", "--session", "--dest", item, "--object-path", "/StatusNotifierItem",
                    "--method", "org.kde.StatusNotifierItem.Activate", "0", "0"});
    ASSERT_TRUE(activate.waitForFinished(10000));
    EXPECT_EQ(activate.exitCode(), 0) << activate.readAllStandardError().toStdString();
    EXPECT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(EndProgram(), 0);
}

// A desktop without a tray (GNOME without an extension), where OK minimises the window:
// the autostart entry's start shows nothing, also past the wait for a tray; a start from
// the menu then shows the running copy's window, and again after OK.
TEST_F(Program, WithoutATrayTheAutostartShowsNothingAndEveryStartFromTheMenuShowsTheWindow) {
    StartWindowManager();
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram({"-auto"});
    EXPECT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }, 10s));
    EXPECT_FALSE(WaitFor(SettingsWindowShown, kAfterTheTrayWait));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(RunAgain({}), 0);
        ASSERT_TRUE(WaitFor(SettingsWindowShown));
        ASSERT_TRUE(ClickUntil(WindowId(kWindowTitle), 44, 423,  // OK
                               [] { return !SettingsWindowShown(); }));
    }
    EXPECT_EQ(EndProgram(), 0);
}

// Started from the menu on a desktop without a tray: the first change at once, the window
// once the wait for a tray is over.
TEST_F(Program, WithoutATrayAStartFromTheMenuShowsTheWindowAfterTheWait) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    QElapsedTimer sinceStart;
    sinceStart.start();
    StartProgram();
    EXPECT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }, 10s));
    EXPECT_FALSE(
        WaitFor(SettingsWindowShown, 25s - std::chrono::milliseconds(sinceStart.elapsed())));
    EXPECT_TRUE(WaitFor(SettingsWindowShown, kAfterTheTrayWait));
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, WithoutTrayTheBalloonGoesToTheDesktopsNotifications) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nQuietmode=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartSessionBusWithMonitor();
    StartProgram();
    // The call is complete once its last argument, the time-out, has arrived.
    const auto call = [this] {
        const qsizetype at = Monitored().indexOf("member=Notify");
        return at < 0 ? QString() : monitored_.mid(at);
    };
    EXPECT_TRUE(WaitFor([&call] { return call().contains("int32 10000"); }))
        << call().toStdString();
    EXPECT_TRUE(call().contains("string \"Motivkarussell\"")) << call().toStdString();
    EXPECT_TRUE(call().contains("string \"Neues Wallpaper...red.png\"")) << call().toStdString();
    EXPECT_EQ(EndProgram(), 0);
}

}  // namespace
}  // namespace e2e
