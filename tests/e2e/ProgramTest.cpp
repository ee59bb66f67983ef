// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "support/FirstSave.h"
#include "support/XDisplay.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/ProgramCommand.h"
#include "support/TestFiles.h"

// The built program on a virtual X display of its own (Xvfb, one per test), with its home
// and XDG folders in a temporary folder and no D-Bus session. The program is copied into that
// folder: a writable program folder keeps the settings beside the program, so they are found there.
namespace {

using namespace testsupport;

const QString kWindowTitle = QStringLiteral("^Einstellungen Motivkarussell$");
// Without a tray the window shows after the program's 30 s wait for one.
constexpr auto kAfterTheTrayWait = 45s;

// The tray icon: a window of the program's class embedded below the tray host's window
// and shown there; its id, or an empty text.
QString TrayIconWindow() {
    const QString tree = Output("xwininfo", {"-root", "-tree"});
    static const QRegularExpression embedded(
        QStringLiteral("^ {6,}(0x[0-9a-f]+) \"Motivkarussell\": \\(\"motivkarussell\""),
        QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : embedded.globalMatch(tree)) {
        if (Output("xwininfo", {"-id", match.captured(1)}).contains("IsViewable"))
            return match.captured(1);
    }
    return {};
}

bool TrayIconShown() {
    return !TrayIconWindow().isEmpty();
}

// The first visible window whose title matches, or an empty text.
QString WindowId(const QString& titlePattern) {
    return Output("xdotool", {"search", "--onlyvisible", "--name", titlePattern})
        .section('\n', 0, 0);
}

// A click of the left button at a point of a window, given in the window's own coordinates.
void ClickAt(const QString& window, int x, int y, int clicks = 1) {
    Output("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y),
                       "click", "--repeat", QString::number(clicks), "--delay", "60", "1"});
}

// Keys typed into a window. Without a window manager the keyboard follows the pointer,
// so the pointer is moved into the window first.
void PressKeysIn(const QString& window, const QStringList& keys) {
    Output("xdotool",
           QStringList{"mousemove", "--window", window, "10", "10", "key", "--delay", "60"} + keys);
}

// What a user sees over time: one pixel of the root window, polled, and each change of its
// colour with the moment it was seen.
class RootChanges {
  public:
    // The change happened after notBeforeMs, the last look that still saw the old colour,
    // and by atMs, when it was seen.
    struct Change {
        qint64 notBeforeMs;
        qint64 atMs;
        QString colour;
    };

    // What the root window shows now is no change.
    RootChanges(int x, int y) : x_(x), y_(y), last_(RootPixel(x, y)) { clock_.start(); }

    // Polls until count more changes were seen; false when the limit passed first.
    bool WaitForMore(int count, std::chrono::milliseconds limit = 20s) {
        const size_t wanted = changes_.size() + static_cast<size_t>(count);
        return WaitFor(
            [&] {
                const qint64 lookedAt = clock_.elapsed();
                const QString colour = RootPixel(x_, y_);
                if (!colour.isEmpty() && colour != last_) {
                    changes_.push_back({lastLook_, clock_.elapsed(), colour});
                    last_ = colour;
                }
                lastLook_ = lookedAt;
                return changes_.size() >= wanted;
            },
            limit);
    }

    size_t Count() const { return changes_.size(); }
    const Change& At(size_t i) const { return changes_[i]; }

    // The changes from index first on follow the cycle of colours, each the next one.
    void ExpectCycle(size_t first, const QStringList& cycle) const {
        for (size_t i = std::max<size_t>(first, 1); i < changes_.size(); ++i) {
            const qsizetype previous = cycle.indexOf(changes_[i - 1].colour);
            EXPECT_EQ(changes_[i].colour, cycle.value((previous + 1) % cycle.size()))
                << "change " << i << " after " << changes_[i - 1].colour.toStdString();
        }
    }

    // The changes from index first on come one interval apart. A look at the screen takes
    // long on a loaded machine, so each gap is bounded by the looks around both changes:
    // the longest it can have been may not fall short of the interval by more than the 0.4 s
    // a slow rendering may cost, and the median gap as seen, which one late change does not
    // move, lies within 0.8 s above the interval.
    void ExpectSpacing(size_t first, qint64 intervalMs) const {
        std::vector<qint64> gaps;
        for (size_t i = first + 1; i < changes_.size(); ++i) {
            gaps.push_back(changes_[i].atMs - changes_[i - 1].atMs);
            EXPECT_GE(changes_[i].atMs - changes_[i - 1].notBeforeMs, intervalMs - 400)
                << "change " << i;
        }
        ASSERT_FALSE(gaps.empty());
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        EXPECT_LE(gaps[gaps.size() / 2], intervalMs + 800);
    }

  private:
    int x_, y_;
    QString last_;
    QElapsedTimer clock_;
    qint64 lastLook_ = 0;
    std::vector<Change> changes_;
};

void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        StartDisplay();
        bin_ = root_.path() + "/bin/";
        home_ = root_.path() + "/home/";
        pictures_ = home_ + "Pictures/";
        QDir().mkpath(bin_);
        QDir().mkpath(pictures_);
        ASSERT_TRUE(QFile::copy(MK_PROGRAM, bin_ + "motivkarussell"));
        environment_ = ProgramEnvironment(root_.path());
    }

    void StartDisplay() {
        const QString display = StartXvfb(display_, screen_);
        ASSERT_FALSE(display.isEmpty());
        qputenv("DISPLAY", display.toUtf8());
    }

    void TearDown() override {
        for (QProcess* process :
             {&program_, &trayHost_, &watcher_, &windowManager_, &monitor_, &bus_, &display_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void StartProgram(const QStringList& arguments = {}) {
        program_.setProcessEnvironment(environment_);
        program_.setProcessChannelMode(channels_);
        Launch(program_, arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // Starts the program file, as the ordinary user "nobody" once AsOrdinaryUser was called.
    void Launch(QProcess& process, const QStringList& arguments) {
        if (!ordinaryUser_) return process.start(bin_ + "motivkarussell", arguments);
        process.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                             "--", bin_ + "motivkarussell"} +
                                     arguments);
    }

    // Write bits do not stop root: the program then runs as "nobody", who owns the test's
    // folders. False when the test cannot switch users.
    bool AsOrdinaryUser() {
        if (geteuid() != 0) return true;
        for (const QString& folder : {root_.path(), bin_, home_, pictures_})
            if (::chmod(folder.toLocal8Bit().constData(), 0755) != 0) return false;
        ordinaryUser_ = QProcess::execute("chown", {"-R", "nobody:nogroup", root_.path()}) == 0;
        return ordinaryUser_;
    }

    // Another start of the same program file; returns it once it has been started.
    std::unique_ptr<QProcess> StartAgain(const QStringList& arguments) {
        auto again = std::make_unique<QProcess>();
        again->setProcessEnvironment(environment_);
        Launch(*again, arguments);
        EXPECT_TRUE(again->waitForStarted(10000));
        return again;
    }

    // Another start that is expected to end by itself; returns its exit code, and what it
    // wrote to stderr when asked to.
    int RunAgain(const QStringList& arguments, QString* errors = nullptr) {
        const std::unique_ptr<QProcess> again = StartAgain(arguments);
        // The longest wait: 5 s for the answer and 20 s for the outcome.
        EXPECT_TRUE(again->waitForFinished(40000));
        EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
        if (errors) *errors = QString::fromLocal8Bit(again->readAllStandardError());
        return again->exitCode();
    }

    void StartTrayHost() {
        trayHost_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                   "--height", "24", "--SetDockType", "false"});
        ASSERT_TRUE(trayHost_.waitForStarted(10000));
        // trayer owns the tray selection once its window is there.
        ASSERT_TRUE(WaitFor([] { return WindowVisible("^panel$", "--classname"); }));
    }

    // XFCE's panel with its status tray alone (XEmbed and StatusNotifierItem), on the session
    // bus of StartSessionBusWithMonitor.
    void StartXfcePanel() {
        WriteAll(environment_.value("XDG_CONFIG_HOME") +
                     "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
                 R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)");
        trayHost_.setProcessEnvironment(environment_);
        trayHost_.start("xfce4-panel", {"--disable-wm-check"});
        ASSERT_TRUE(trayHost_.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([] { return WindowVisible("^xfce4-panel$", "--classname"); }));
    }

    void StartBeforeTheTrayThatThenRestarts(const std::function<void()>& startTray,
                                            const std::function<void()>& restartTray);

    // A window manager, which minimises a window by unmapping it.
    void StartWindowManager() {
        windowManager_.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager_.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([] {
            return Output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        }));
    }

    // Ends the program the way kill, Ctrl+C or the session do; returns its exit code.
    int EndProgram(int signal = SIGTERM) {
        ::kill(static_cast<pid_t>(program_.processId()), signal);
        EXPECT_TRUE(program_.waitForFinished(20000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        return program_.exitCode();
    }

    // The same, and the program must be gone within 2 s of the signal.
    int EndProgramPromptly(int signal) {
        QElapsedTimer clock;
        clock.start();
        const int status = EndProgram(signal);
        EXPECT_LE(clock.elapsed(), 2000) << "signal " << signal;
        return status;
    }

    QString PngPicture(const QString& path, const QColor& colour) {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A settings file as a previous run left it.
    void WriteSettings(const QByteArray& controlKeys) {
        WriteAll(SettingsFile(), "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n" +
                                     controlKeys + "\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
    }

    // Red, green and blue pictures, changed in this order by the given run mode.
    void WriteRotation(const QByteArray& runMode, const QByteArray& minutes) {
        PngPicture(pictures_ + "a.png", QColor(255, 0, 0));
        PngPicture(pictures_ + "b.png", QColor(0, 255, 0));
        PngPicture(pictures_ + "c.png", QColor(0, 0, 255));
        WriteSettings("Optionen=" + runMode + "\r\nMinuten=" + minutes +
                      "\r\nSequentiell=1\r\nSortieren=1\r\nverzeichnis=" + pictures_.toUtf8() +
                      "\r\n");
    }

    // Red and blue pictures in run mode 0, the program started with its window shown: what
    // a "-next" from another start then changes.
    void StartManualWithRedAndBlue(const QByteArray& moreKeys = {}) {
        PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
        PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
        WriteSettings("Optionen=0\r\n" + moreKeys + "verzeichnis=" + pictures_.toUtf8() + "\r\n");
        StartProgram({"-show"});
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    }

    QString SettingsFile() const { return bin_ + "motivkarussell.ini"; }
    QString ListFile() const { return bin_ + "Wallpaper.list"; }

    QString screen_ = "1024x768x24";
    QTemporaryDir root_;
    QString bin_, home_, pictures_;
    QProcessEnvironment environment_;
    // A private session bus and a monitor that records the notifications sent on it.
    void StartSessionBusWithMonitor() {
        const QString address = StartSessionBus(bus_);
        ASSERT_FALSE(address.isEmpty());
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
        QProcessEnvironment monitorEnvironment = QProcessEnvironment::systemEnvironment();
        monitorEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        monitor_.setProcessEnvironment(monitorEnvironment);
        monitor_.start("dbus-monitor", {"interface=org.freedesktop.Notifications"});
        ASSERT_TRUE(monitor_.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([this] {
            monitor_.waitForReadyRead(100);
            monitored_ += QString::fromUtf8(monitor_.readAll());
            return monitored_.contains("NameAcquired");
        }));
    }

    QString Monitored() {
        monitor_.waitForReadyRead(100);
        monitored_ += QString::fromUtf8(monitor_.readAll());
        return monitored_;
    }

    QProcess display_;
    QProcess bus_;
    QProcess monitor_;
    QString monitored_;
    // Tests that read what the program writes to stderr set SeparateChannels.
    QProcess::ProcessChannelMode channels_ = QProcess::ForwardedChannels;
    QProcess program_;
    QProcess trayHost_;
    QProcess watcher_;
    QProcess windowManager_;
    bool ordinaryUser_ = false;
};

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
    QThread::msleep(500);
    EXPECT_FALSE(WindowVisible(kWindowTitle));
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

TEST_F(Program, WithATrayHostTheProgramLivesInTheTray) {
    WriteSettings("Optionen=0\r\n");  // not the very first start, which shows the window
    StartTrayHost();
    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    QThread::msleep(500);
    EXPECT_FALSE(WindowVisible(kWindowTitle));
    EXPECT_EQ(EndProgram(SIGINT), 0);
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

bool SettingsWindowShown() {
    return WindowVisible(kWindowTitle);
}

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
    EXPECT_FALSE(WaitFor(SettingsWindowShown, 2s));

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
        QThread::msleep(1000);  // a window just shown takes clicks once Qt has laid it out
        ClickAt(WindowId(kWindowTitle), 44, 423);  // OK
        ASSERT_TRUE(WaitFor([] { return !SettingsWindowShown(); }));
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

// The program under strace: the syscalls named are logged to log, with the thread that
// made them, and each statfs, which the scan makes once a folder, is held back by delayUs,
// as a share that answers slowly would. Returns the program's own process id.
pid_t StartTracedProgram(QProcess& strace, const QProcessEnvironment& environment,
                         const QString& program, const QString& syscalls, const QString& log,
                         int delayUs = 0) {
    QStringList arguments{"-f", "-qq", "--seccomp-bpf", "-o", log, "-e", "trace=" + syscalls};
    if (delayUs > 0) arguments << "-e" << QString("inject=statfs:delay_exit=%1").arg(delayUs);
    strace.setProcessEnvironment(environment);
    strace.setProcessChannelMode(QProcess::ForwardedChannels);
    strace.start("strace", arguments << "--" << program);
    if (!strace.waitForStarted(10000)) return 0;
    pid_t traced = 0;
    WaitFor([&] {
        traced = Output("pgrep", {"-P", QString::number(strace.processId())}).toInt();
        return traced > 0;
    });
    return traced;
}

// Whether the process runs a thread of this name.
bool HasThread(pid_t process, const QString& name) {
    const QString tasks = QString("/proc/%1/task").arg(process);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (FileBytes(tasks + '/' + task + "/comm").trimmed() == name) return true;
    }
    return false;
}

// Twenty levels under top, each with a picture and two links to the next: a million paths.
void TreeOfLinksToLinks(const std::filesystem::path& top) {
    namespace fs = std::filesystem;
    constexpr int kLevels = 20;
    for (int n = 0; n < kLevels; ++n) {
        const fs::path level = top / ("level" + std::to_string(n));
        fs::create_directories(level);
        WriteFile(level / ("picture" + std::to_string(n) + ".png"));
        if (n + 1 == kLevels) break;
        for (const char* link : {"one", "two"})
            fs::create_directory_symlink("../level" + std::to_string(n + 1), level / link);
    }
}

// A start-up scan of a tree of links to links on a slow share, 3 s in: SIGTERM and "-quit"
// from another start end the program within 2 s. The cut-short scan saves nothing, the old
// list file keeps its bytes, and the settings are saved as at any end.
TEST_F(Program, EndsWithinTwoSecondsDuringTheStartUpScan) {
    const std::filesystem::path tree = (root_.path() + "/tree").toStdString();
    TreeOfLinksToLinks(tree);
    const QByteArray oldList = "/somewhere/old.png\r\n";
    for (const QString ending : {"SIGTERM", "-quit"}) {
        SCOPED_TRACE(ending.toStdString());
        WriteSettings("Optionen=0\r\nverzeichnis=" + QByteArray((tree / "level0").c_str()) +
                      "\r\n");
        WriteAll(ListFile(), oldList);
        QProcess strace;
        const pid_t traced = StartTracedProgram(strace, environment_, bin_ + "motivkarussell",
                                                "statfs", "/dev/null", 400000);
        ASSERT_GT(traced, 0);
        ASSERT_TRUE(WaitFor([&] { return HasThread(traced, "scan"); }));
        QThread::sleep(3);
        ASSERT_TRUE(HasThread(traced, "scan")) << "the scan ended before the test could end it";
        QFile::remove(SettingsFile());
        QElapsedTimer clock;
        clock.start();
        if (ending == "SIGTERM") {
            ::kill(traced, SIGTERM);
        } else {
            EXPECT_EQ(RunAgain({"-quit"}), 0);
        }
        EXPECT_TRUE(strace.waitForFinished(20000));
        EXPECT_LE(clock.elapsed(), 2000);
        RecordProperty(("ms after " + ending).toStdString(), int(clock.elapsed()));
        EXPECT_EQ(FileBytes(ListFile()), oldList);
        EXPECT_TRUE(FileBytes(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
    }
}

// A folder of "/" is searched everywhere but in the kernel's file systems: the scan's
// thread turns /proc and /sys away by their type without opening them or any folder below.
TEST_F(Program, ScanOfTheRootOpensNothingUnderProcOrSys) {
    WriteSettings("Optionen=0\r\nverzeichnis=/\r\n");
    const QString log = root_.path() + "/strace.log";
    QProcess strace;
    const pid_t traced = StartTracedProgram(strace, environment_, bin_ + "motivkarussell",
                                            "openat,open,openat2,statfs", log);
    ASSERT_GT(traced, 0);
    // The list file is written once the scan is done.
    ASSERT_TRUE(WaitFor([this] { return QFile::exists(ListFile()); }, 600s));
    ::kill(traced, SIGTERM);
    ASSERT_TRUE(strace.waitForFinished(20000));

    const QStringList lines = QString::fromUtf8(FileBytes(log)).split('\n');
    static const QRegularExpression rootOfTheScan(R"(^(\d+) +statfs\("/", )");
    QString scanThread;
    for (const QString& line : lines) {
        if (const auto match = rootOfTheScan.match(line); match.hasMatch()) {
            scanThread = match.captured(1);
            break;
        }
    }
    ASSERT_FALSE(scanThread.isEmpty());
    QStringList kernelOpened;
    QStringList kernelMet;
    // Folders only: glibc's malloc reads /proc/sys/vm/overcommit_memory once in a new thread.
    static const QRegularExpression opened(
        R"(^(\d+) +open(at2?)?\([^"]*"/(proc|sys)(/[^"]*)?".*O_DIRECTORY)");
    static const QRegularExpression met(R"(^(\d+) +statfs\("/(proc|sys)/")");
    for (const QString& line : lines) {
        if (const auto match = opened.match(line);
            match.hasMatch() && match.captured(1) == scanThread)
            kernelOpened << line;
        if (const auto match = met.match(line); match.hasMatch() && match.captured(1) == scanThread)
            kernelMet << match.captured(2);
    }
    EXPECT_TRUE(kernelOpened.isEmpty()) << kernelOpened.join('\n').toStdString();
    kernelMet.removeDuplicates();
    kernelMet.sort();
    EXPECT_EQ(kernelMet, QStringList({"proc", "sys"}));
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

// A 3840 × 1200 display split into two RandR monitors: the left one lower down, the
// primary to its right, and a strip outside both at the right.
class ProgramOnTwoMonitors : public Program {
  protected:
    ProgramOnTwoMonitors() { screen_ = "3840x1200x24"; }
    void SetUp() override {
        Program::SetUp();
        for (const QStringList& monitor : {QStringList{"L", "1280/338x1024/270+0+176", "screen"},
                                           QStringList{"*R", "1920/508x1200/318+1280+0", "none"}}) {
            QProcess xrandr;
            xrandr.start("xrandr", QStringList{"--setmonitor"} + monitor);
            ASSERT_TRUE(xrandr.waitForFinished(10000));
            ASSERT_EQ(xrandr.exitCode(), 0) << xrandr.readAllStandardError().toStdString();
        }
    }
};

// The window saved on the left monitor comes back on the primary; the picture is laid
// out for the primary (1920 × 1200: a 4:3 picture at the right, full height, on green)
// and that bitmap is stretched to each monitor by itself.
TEST_F(ProgramOnTwoMonitors, WindowAndPictureFollowTheMonitors) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nstrecken=1\r\nbildoptionen=1\r\nverzeichnis=" +
                  pictures_.toUtf8() + "\r\nWidth=372\r\nHeight=504\r\nLeft=100\r\nTop=50");
    WriteAll(SettingsFile(), FileBytes(SettingsFile()) + "[Hintergrund]\r\nFarbe=65280\r\n\r\n");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    const struct {
        int x, y;
        const char* colour;
    } probes[] = {
        {1300, 600, "#00FF00"}, {2400, 600, "#FF0000"}, {3190, 1190, "#FF0000"},  // primary
        {100, 600, "#00FF00"},  {800, 600, "#FF0000"},  {1270, 1190, "#FF0000"},  // left
        {800, 100, "#000000"},  {3500, 600, "#000000"},                           // outside
    };
    EXPECT_TRUE(WaitFor([] { return RootPixel(2400, 600) == "#FF0000"; }));
    for (const auto& probe : probes) {
        EXPECT_EQ(RootPixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }
    const QString geometry =
        Output("xdotool", {"search", "--name", kWindowTitle, "getwindowgeometry"});
    EXPECT_TRUE(geometry.contains("Position: 1280,50 ")) << geometry.toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("Left=1280\r\nTop=50\r\n"));
}

// With a picture for each monitor, the left monitor shows the first of the pick and the
// primary the next, each laid out for its own size (a 4:3 picture kept in shape at the
// right, on green), composed at each monitor's rectangle; the primary's bitmap stays
// Wallpaper.bmp and the other has a file named after its connector (Xvfb's one output).
TEST_F(ProgramOnTwoMonitors, EachMonitorShowsAPictureOfItsOwnLaidOutForItsSize) {
    PngPicture(pictures_ + "a-red.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "b-blue.png", QColor(0, 0, 255));
    WriteSettings(
        "Optionen=1\r\nstrecken=1\r\nbildoptionen=1\r\nSequentiell=1\r\n"
        "Sortieren=1\r\nverzeichnis=" +
        pictures_.toUtf8() + "\r\nEigenesBildJeBildschirm=1");
    WriteAll(SettingsFile(), FileBytes(SettingsFile()) + "[Hintergrund]\r\nFarbe=65280\r\n\r\n");
    StartProgram();
    // Sequential from index 0 of the sorted list: b-blue on the left, then a-red.
    const struct {
        int x, y;
        const char* colour;
    } probes[] = {
        {1300, 600, "#00FF00"}, {2400, 600, "#FF0000"},  {3190, 1190, "#FF0000"},  // primary
        {100, 600, "#0000FF"},  {1270, 1130, "#0000FF"}, {640, 1190, "#00FF00"},   // left
        {800, 100, "#000000"},  {3500, 600, "#000000"},                            // outside
    };
    EXPECT_TRUE(WaitFor([] { return RootPixel(100, 600) == "#0000FF"; }));
    for (const auto& probe : probes) {
        EXPECT_EQ(RootPixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }
    EXPECT_EQ(QImage(bin_ + "Wallpaper.bmp").size(), QSize(1920, 1200));
    EXPECT_EQ(QImage(bin_ + "Wallpaper.screen.bmp").size(), QSize(1280, 1024));
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nEigenesBildJeBildschirm=1\r\n"));
}

// At a fractional scale Qt's logical size of the primary (1097 × 686 at 1.75) rounds back
// to 1920 × 1201; the bitmap is laid out for the monitor's physical pixels all the same,
// and the window is still kept on the primary.
TEST_F(ProgramOnTwoMonitors, FractionalScaleChangesNoPhysicalSize) {
    environment_.insert("QT_SCALE_FACTOR", "1.75");
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nstrecken=1\r\nbildoptionen=2\r\nverzeichnis=" +
                  pictures_.toUtf8() + "\r\nLeft=100\r\nTop=50");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    ASSERT_TRUE(WaitFor([this] { return QFile::exists(bin_ + "Wallpaper.bmp"); }));
    EXPECT_EQ(QImage(bin_ + "Wallpaper.bmp").size(), QSize(1920, 1200));
    const QString geometry =
        Output("xdotool", {"search", "--name", kWindowTitle, "getwindowgeometry"});
    EXPECT_TRUE(geometry.contains("Position: 1280,")) << geometry.toStdString();
    EXPECT_EQ(EndProgram(), 0);
}

const QStringList kRedGreenBlue = {"#FF0000", "#00FF00", "#0000FF"};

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

    ClickAt(TrayIconWindow(), 4, 4);  // on an XEmbed tray a single click opens nothing
    QThread::msleep(800);
    EXPECT_FALSE(WindowVisible(kWindowTitle));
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
    QThread::msleep(500);
    EXPECT_EQ(changes(), 20);
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(EndProgram(), 0);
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
    QThread::msleep(500);
    EXPECT_FALSE(WindowVisible(kWindowTitle));  // it lives in the tray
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

// Opens the program's menu (the tray's, which the window shows on a right click) and chooses
// the item of the access key.
void ChooseFromMenu(const QString& window, const QString& key) {
    const auto windows = [] {
        return Output("xdotool", {"search", "--onlyvisible", "--classname", "motivkarussell"})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    const qsizetype before = windows();
    Output("xdotool", {"mousemove", "--window", window, "180", "470", "click", "3"});
    ASSERT_TRUE(WaitFor([&] { return windows() > before; }));
    Output("xdotool", {"key", key});
}

// "Bild im Ordner zeigen" asks the file manager on the session bus to show the picture's
// file, by its URI.
TEST_F(Program, ShowInFolderAsksTheFileManagerToShowThePicture) {
    const QString address = StartSessionBus(bus_);
    ASSERT_FALSE(address.isEmpty());
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
    watcher_.setProcessEnvironment(environment_);
    watcher_.start(MK_FILE_MANAGER, {});
    ASSERT_TRUE(WaitFor([this] {
        watcher_.waitForReadyRead(100);
        return watcher_.canReadLine() && watcher_.readLine().startsWith("ready");
    }));
    // A blank and an umlaut in the name, which the URI carries percent-encoded.
    PngPicture(pictures_ + "rotes Bild ä.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    ASSERT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }));
    ChooseFromMenu(WindowId(kWindowTitle), "o");
    QString request;
    EXPECT_TRUE(WaitFor([&] {
        watcher_.waitForReadyRead(100);
        request += QString::fromUtf8(watcher_.readAll());
        return request.contains('\n');
    }));
    EXPECT_EQ(request.trimmed(),
              "ShowItems " + QUrl::fromLocalFile(pictures_ + "rotes Bild ä.png").toEncoded());
    EXPECT_EQ(EndProgram(), 0);
}

// "Bild in den Papierkorb" asks, then moves the picture into the trash of the user's data
// folder with its note of where it came from, and the list file loses it. A folder the
// user may not change keeps the picture: the program, run as an ordinary user (write bits
// do not stop root), says why and changes nothing.
TEST_F(Program, TrashMovesThePictureOrSaysWhyItCannot) {
    const QString trash = root_.path() + "/XDG_DATA_HOME/Trash/";
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
        PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
        PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
        WriteSettings("Optionen=3\r\nMinuten=0\r\nSortieren=1\r\nSequentiell=1\r\nverzeichnis=" +
                      pictures_.toUtf8() + "\r\n");
        ASSERT_TRUE(AsOrdinaryUser()) << "cannot run the program as an ordinary user";
        StartProgram({"-show"});
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        ASSERT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }));
        ASSERT_TRUE(FileBytes(ListFile()).contains("red.png"));
        if (readOnly) {
            ASSERT_EQ(::chmod(pictures_.toLocal8Bit().constData(), 0555), 0);
        }

        ChooseFromMenu(WindowId(kWindowTitle), "p");
        ASSERT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
        const QString question = WindowId("^Motivkarussell$");
        PressKeysIn(question, {"Return"});  // "Ja", the default
        // The question closes; the failure's box may open at once.
        ASSERT_TRUE(WaitFor([&] { return WindowId("^Motivkarussell$") != question; }));
        if (readOnly) {
            EXPECT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
            EXPECT_TRUE(QFile::exists(pictures_ + "red.png"));
            EXPECT_FALSE(QFile::exists(trash + "files/red.png"));
            EXPECT_FALSE(QFile::exists(trash + "info/red.png.trashinfo"));
            EXPECT_TRUE(FileBytes(ListFile()).contains("red.png"));
            EXPECT_EQ(RootPixel(1000, 740), "#FF0000");
            ::chmod(pictures_.toLocal8Bit().constData(), 0755);
        } else {
            EXPECT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#0000FF"; }));
            EXPECT_FALSE(QFile::exists(pictures_ + "red.png"));
            EXPECT_TRUE(QFile::exists(trash + "files/red.png"));
            EXPECT_TRUE(
                FileBytes(trash + "info/red.png.trashinfo")
                    .contains("\nPath=" + QUrl::toPercentEncoding(pictures_ + "red.png", "/")));
            const QByteArray listed = FileBytes(ListFile());
            EXPECT_FALSE(listed.contains("red.png")) << listed.toStdString();
            EXPECT_TRUE(listed.contains("blue.png")) << listed.toStdString();
        }
        EXPECT_EQ(EndProgramPromptly(SIGTERM), 0);
    }
}

TEST(Install, PutsProgramLauncherAndIconWhereDesktopsFindThem) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start("cmake", {"--install", MK_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(prefix.path() + "/bin/motivkarussell").isExecutable());
    EXPECT_TRUE(
        QFile::exists(prefix.path() + "/share/icons/hicolor/scalable/apps/motivkarussell.svg"));
    const QByteArray launcher =
        FileBytes(prefix.path() + "/share/applications/motivkarussell.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Motivkarussell\n",
                             "\nExec=motivkarussell -show\n", "\nIcon=motivkarussell\n"})
        EXPECT_TRUE(launcher.contains(line)) << line;
}

}  // namespace
