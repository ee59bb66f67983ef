#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "support/XDisplay.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

// The built program on a virtual X display of its own (Xvfb, one per test), with its home
// and XDG folders in a temporary folder and no D-Bus session. The program is copied into that
// folder: a writable program folder keeps the settings beside the program, so they are found there.
namespace {

using namespace testsupport;

const QString kWindowTitle = QStringLiteral("^Einstellungen Motivkarussell$");

// The tray icon: a window of the program's class embedded below the tray host's window
// and shown there.
bool TrayIconShown() {
    const QString tree = Output("xwininfo", {"-root", "-tree"});
    static const QRegularExpression embedded(
        QStringLiteral("^ {6,}(0x[0-9a-f]+) \"Motivkarussell\": \\(\"motivkarussell\""),
        QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : embedded.globalMatch(tree)) {
        if (Output("xwininfo", {"-id", match.captured(1)}).contains("IsViewable")) return true;
    }
    return false;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

    void StartDisplay() { ASSERT_TRUE(StartXvfb(display_)); }

    void TearDown() override {
        for (QProcess* process : {&program_, &trayHost_, &monitor_, &bus_, &display_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void StartProgram(const QStringList& arguments = {}) {
        program_.setProcessEnvironment(environment_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(bin_ + "motivkarussell", arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // Another start of the same program file; returns it once it has been started.
    std::unique_ptr<QProcess> StartAgain(const QStringList& arguments) {
        auto again = std::make_unique<QProcess>();
        again->setProcessEnvironment(environment_);
        again->start(bin_ + "motivkarussell", arguments);
        EXPECT_TRUE(again->waitForStarted(10000));
        return again;
    }

    // Another start that is expected to end by itself; returns its exit code.
    int RunAgain(const QStringList& arguments) {
        const std::unique_ptr<QProcess> again = StartAgain(arguments);
        EXPECT_TRUE(again->waitForFinished(15000));
        EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
        return again->exitCode();
    }

    void StartTrayHost() {
        trayHost_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                   "--height", "24", "--SetDockType", "false"});
        ASSERT_TRUE(trayHost_.waitForStarted(10000));
        // trayer owns the tray selection once its window is there.
        ASSERT_TRUE(WaitFor([] { return WindowVisible("^panel$", "--classname"); }));
    }

    // Ends the program the way kill, Ctrl+C or the session do; returns its exit code.
    int EndProgram(int signal = SIGTERM) {
        ::kill(static_cast<pid_t>(program_.processId()), signal);
        EXPECT_TRUE(program_.waitForFinished(20000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        return program_.exitCode();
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

    QString SettingsFile() const { return bin_ + "motivkarussell.ini"; }
    QString ListFile() const { return bin_ + "Wallpaper.list"; }

    QTemporaryDir root_;
    QString bin_, home_, pictures_;
    QProcessEnvironment environment_;
    // A private session bus and a monitor that records the notifications sent on it.
    void StartSessionBusWithMonitor() {
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(bus_.waitForStarted(10000));
        for (int i = 0; i < 100 && !bus_.canReadLine(); ++i) bus_.waitForReadyRead(100);
        const QString address = QString::fromUtf8(bus_.readLine().trimmed());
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
    QProcess program_;
    QProcess trayHost_;
};

TEST_F(Program, FirstStartShowsTheWindowWithoutTrayAndKillSavesTheFirstCompleteSave) {
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_FALSE(TrayIconShown());
    EXPECT_EQ(EndProgram(SIGTERM), 0);

    QByteArray expected =
        "[Hintergrund]\r\nFarbe=0\r\n\r\n"
        "[LastNum]\r\nIndex=0\r\n\r\n"
        "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=-1\r\nbildoptionen=1\r\n"
        "strecken=1\r\nusedateiliste=1\r\nverzeichnis=" +
        pictures_.toUtf8() +
        "\r\nfilter=*.jpg;*.jpeg;*.png\r\nMinuten=0\r\nQuietmode=1\r\nSequentiell=0\r\n"
        "Sortieren=0\r\nMenzeigen2=0\r\nletztesbild1=0\r\n"
        "DateinamedesletztenBildesindieZwischenablage1=0\r\nMenzeigen1=0\r\n"
        "RscanBildervzeichnis1=0\r\nHintergrundfarbesetzen1=0\r\n"
        "VerknpfungInsAutostartmen1=0\r\nHilfe1=0\r\nInfo2=0\r\nBeenden2=0\r\n"
        "Width=372\r\nHeight=504\r\nLeft=0\r\nTop=0\r\n\r\n"
        "[Check]\r\nWroteSuccesful=1\r\n\r\n";
    EXPECT_EQ(ReadAll(SettingsFile()), expected);
    EXPECT_TRUE(QFile::exists(ListFile()));
    EXPECT_EQ(ReadAll(ListFile()), QByteArray());  // the pictures folder is empty
}

TEST_F(Program, RunModeOneShowsAPictureOfTheFolderOnTheRootWindow) {
    const QString red = PngPicture(pictures_ + "holiday/red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram();
    EXPECT_TRUE(WaitFor([] { return RootPixel(512, 384) == "#FF0000"; }))
        << RootPixel(512, 384).toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_EQ(ReadAll(ListFile()), red.toUtf8() + "\r\n");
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
    EXPECT_EQ(ReadAll(ListFile()), list);
}

TEST_F(Program, WithATrayHostTheProgramLivesInTheTray) {
    StartTrayHost();
    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    QThread::msleep(500);
    EXPECT_FALSE(WindowVisible(kWindowTitle));
    EXPECT_EQ(EndProgram(SIGINT), 0);
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

TEST_F(Program, EverySignalOfTheSessionsEndClosesTheOrdinaryWay) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(SettingsFile());
        StartProgram();
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        EXPECT_EQ(EndProgram(signal), 0);
        EXPECT_TRUE(ReadAll(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
    }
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
    StartProgram();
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
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
    WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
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

TEST_F(Program, ShowFromAnotherStartMapsTheWindowHiddenInTheTray) {
    StartTrayHost();
    StartProgram();
    ASSERT_TRUE(WaitFor(TrayIconShown));
    ASSERT_FALSE(WindowVisible(kWindowTitle));
    EXPECT_EQ(RunAgain({"-Show"}), 0);
    EXPECT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, QuitFromAnotherStartEndsTheProgramAndSavesEverything) {
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    QFile::remove(SettingsFile());
    EXPECT_EQ(RunAgain({"--quit"}), 0);
    EXPECT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_TRUE(ReadAll(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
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
    EXPECT_EQ(RunAgain({"-quit"}), 0);
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_FALSE(WindowVisible("."));
    // Nothing keeps the program file's channel: a plain start after it runs.
    StartProgram();
    EXPECT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    EXPECT_EQ(EndProgram(), 0);
}

TEST_F(Program, HelpAndVersionAnswerWithoutDisplayEvenWhileTheProgramRuns) {
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    environment_.remove("DISPLAY");
    const struct {
        QString argument;
        QString start;
    } cases[] = {{"--help", "Usage: motivkarussell"},
                 {"-HELP", "Usage: motivkarussell"},
                 {"--version", "Motivkarussell " MK_PROJECT_VERSION "\n"}};
    for (const auto& c : cases) {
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
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
    WriteSettings("Optionen=0\r\nQuietmode=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartSessionBusWithMonitor();
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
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
        ReadAll(prefix.path() + "/share/applications/motivkarussell.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Motivkarussell\n",
                             "\nExec=motivkarussell -show\n", "\nIcon=motivkarussell\n"})
        EXPECT_TRUE(launcher.contains(line)) << line;
}

}  // namespace
