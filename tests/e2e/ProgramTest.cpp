#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include "support/TestFiles.h"

// The built program on a virtual X display of its own (Xvfb, one per test), with its home
// and XDG folders in a temporary folder and no D-Bus session. The program is copied into that
// folder: a writable program folder keeps the settings beside the program, so they are found there.
namespace {

using namespace std::chrono_literals;

const QString kWindowTitle = QStringLiteral("^Einstellungen Motivkarussell$");

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(100);
    }
    return true;
}

QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The colour of one pixel of the root window as "#RRGGBB".
QString RootPixel(int x, int y) {
    const QString line = Output("bash", {"-c", QString("xwd -root -silent | convert xwd:- -crop "
                                                       "1x1+%1+%2 -depth 8 txt:- | tail -n1")
                                                   .arg(x)
                                                   .arg(y)});
    const qsizetype hash = line.indexOf('#');
    return hash < 0 ? QString() : line.mid(hash, 7).toUpper();
}

bool WindowVisible(const QString& titlePattern, const QString& field = "--name") {
    return !Output("xdotool", {"search", "--onlyvisible", field, titlePattern}).isEmpty();
}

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
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("HOME", home_);
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = root_.path() + "/" + name;
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment_.insert(name, folder);
        }
        environment_.remove("XDG_CURRENT_DESKTOP");
        environment_.remove("WAYLAND_DISPLAY");
        environment_.insert("MOTIVKARUSSELL_DESKTOP", "x11");
        environment_.insert("QT_QPA_PLATFORM", "xcb");
        environment_.insert("LC_ALL", "C.UTF-8");
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    // -noreset: the root window keeps its picture when the last client leaves.
    void StartDisplay() {
        display_.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                                "1024x768x24"});
        ASSERT_TRUE(display_.waitForStarted(10000));
        for (int i = 0; i < 100 && !display_.canReadLine(); ++i) display_.waitForReadyRead(100);
        const QByteArray number = display_.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty());
        qputenv("DISPLAY", ":" + number);
    }

    void TearDown() override {
        for (QProcess* process : {&program_, &trayHost_, &monitor_, &bus_, &display_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void StartProgram() {
        program_.setProcessEnvironment(environment_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(bin_ + "motivkarussell", {});
        ASSERT_TRUE(program_.waitForStarted(10000));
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
                             "\nExec=motivkarussell\n", "\nIcon=motivkarussell\n"})
        EXPECT_TRUE(launcher.contains(line)) << line;
}

}  // namespace
