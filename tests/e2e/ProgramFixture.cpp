// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

namespace e2e {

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

QString WindowId(const QString& titlePattern) {
    return Output("xdotool", {"search", "--onlyvisible", "--name", titlePattern})
        .section('\n', 0, 0);
}

void ClickAt(const QString& window, int x, int y, int clicks) {
    Output("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y),
                       "click", "--repeat", QString::number(clicks), "--delay", "60", "1"});
}

bool ClickUntil(const QString& window, int x, int y, const std::function<bool()>& done) {
    return WaitFor([&] {
        ClickAt(window, x, y);
        return WaitFor(done, 1s);
    });
}

void PressKeysIn(const QString& window, const QStringList& keys) {
    Output("xdotool",
           QStringList{"mousemove", "--window", window, "10", "10", "key", "--delay", "60"} + keys);
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool SettingsWindowShown() {
    return WindowVisible(kWindowTitle);
}

RootChanges::RootChanges(int x, int y) : x_(x), y_(y), last_(RootPixel(x, y)) {
    clock_.start();
    watcher_.reset(QThread::create([this] {
        while (!stop_) {
            Look();
            QThread::msleep(50);
        }
    }));
    watcher_->start();
}

RootChanges::~RootChanges() {
    stop_ = true;
    watcher_->wait();
}

void RootChanges::Look() {
    const qint64 lookedAt = clock_.elapsed();
    const QString colour = RootPixel(x_, y_);
    if (!colour.isEmpty() && colour != last_) {
        const std::lock_guard<std::mutex> lock(mutex_);
        changes_.push_back({lastLook_, clock_.elapsed(), colour});
        last_ = colour;
    }
    lastLook_ = lookedAt;
}

std::vector<RootChanges::Change> RootChanges::Changes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
}

size_t RootChanges::Count() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return changes_.size();
}

bool RootChanges::WaitForMore(int count, std::chrono::milliseconds limit) {
    const size_t wanted = Count() + static_cast<size_t>(count);
    return WaitFor([&] { return Count() >= wanted; }, limit);
}

void RootChanges::ExpectCycle(size_t first, const QStringList& cycle) const {
    const std::vector<Change> changes = Changes();
    for (size_t i = std::max<size_t>(first, 1); i < changes.size(); ++i) {
        const qsizetype previous = cycle.indexOf(changes[i - 1].colour);
        EXPECT_EQ(changes[i].colour, cycle.value((previous + 1) % cycle.size()))
            << "change " << i << " after " << changes[i - 1].colour.toStdString();
    }
}

void RootChanges::ExpectSpacing(size_t first, qint64 intervalMs) const {
    const std::vector<Change> changes = Changes();
    std::vector<qint64> gaps;
    for (size_t i = first + 1; i < changes.size(); ++i) {
        gaps.push_back(changes[i].atMs - changes[i - 1].atMs);
        EXPECT_GE(changes[i].atMs - changes[i - 1].notBeforeMs, intervalMs - 400) << "change " << i;
    }
    ASSERT_FALSE(gaps.empty());
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LE(gaps[gaps.size() / 2], intervalMs + 800);
}

void Program::SetUp() {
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

void Program::StartDisplay() {
    const QString display = StartXvfb(display_, screen_);
    ASSERT_FALSE(display.isEmpty());
    qputenv("DISPLAY", display.toUtf8());
}

void Program::TearDown() {
    for (QProcess* process :
         {&program_, &trayHost_, &watcher_, &windowManager_, &monitor_, &bus_, &display_}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

void Program::StartProgram(const QStringList& arguments) {
    program_.setProcessEnvironment(environment_);
    program_.setProcessChannelMode(channels_);
    Launch(program_, arguments);
    ASSERT_TRUE(program_.waitForStarted(10000));
}

void Program::Launch(QProcess& process, const QStringList& arguments) {
    if (!ordinaryUser_) return process.start(bin_ + "motivkarussell", arguments);
    process.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                         "--", bin_ + "motivkarussell"} +
                                 arguments);
}

bool Program::AsOrdinaryUser() {
    if (geteuid() != 0) return true;
    for (const QString& folder : {root_.path(), bin_, home_, pictures_})
        if (::chmod(folder.toLocal8Bit().constData(), 0755) != 0) return false;
    ordinaryUser_ = QProcess::execute("chown", {"-R", "nobody:nogroup", root_.path()}) == 0;
    return ordinaryUser_;
}

std::unique_ptr<QProcess> Program::StartAgain(const QStringList& arguments) {
    auto again = std::make_unique<QProcess>();
    again->setProcessEnvironment(environment_);
    Launch(*again, arguments);
    EXPECT_TRUE(again->waitForStarted(10000));
    return again;
}

int Program::RunAgain(const QStringList& arguments, QString* errors) {
    const std::unique_ptr<QProcess> again = StartAgain(arguments);
    // The longest wait: 5 s for the answer and 20 s for the outcome.
    EXPECT_TRUE(again->waitForFinished(40000));
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    if (errors) *errors = QString::fromLocal8Bit(again->readAllStandardError());
    return again->exitCode();
}

void Program::StartTrayHost() {
    trayHost_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                               "--height", "24", "--SetDockType", "false"});
    ASSERT_TRUE(trayHost_.waitForStarted(10000));
    // trayer owns the tray selection once its window is there.
    ASSERT_TRUE(WaitFor([] { return WindowVisible("^panel$", "--classname"); }));
}

void Program::StartXfcePanel() {
    WriteAll(
        environment_.value("XDG_CONFIG_HOME") + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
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

void Program::StartWindowManager() {
    windowManager_.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(windowManager_.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([] {
        return Output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
    }));
}

void Program::StartSessionBusWithMonitor() {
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

QString Program::Monitored() {
    monitor_.waitForReadyRead(100);
    monitored_ += QString::fromUtf8(monitor_.readAll());
    return monitored_;
}

int Program::EndProgram(int signal) {
    ::kill(static_cast<pid_t>(program_.processId()), signal);
    EXPECT_TRUE(program_.waitForFinished(20000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    return program_.exitCode();
}

int Program::EndProgramPromptly(int signal) {
    QElapsedTimer clock;
    clock.start();
    const int status = EndProgram(signal);
    EXPECT_LE(clock.elapsed(), 2000) << "signal " << signal;
    return status;
}

QString Program::PngPicture(const QString& path, const QColor& colour) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

void Program::WriteSettings(const QByteArray& controlKeys) {
    WriteAll(SettingsFile(), "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n" +
                                 controlKeys + "\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
}

void Program::WriteRotation(const QByteArray& runMode, const QByteArray& minutes) {
    PngPicture(pictures_ + "a.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "b.png", QColor(0, 255, 0));
    PngPicture(pictures_ + "c.png", QColor(0, 0, 255));
    WriteSettings("Optionen=" + runMode + "\r\nMinuten=" + minutes +
                  "\r\nSequentiell=1\r\nSortieren=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
}

void Program::StartManualWithRedAndBlue(const QByteArray& moreKeys) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
    WriteSettings("Optionen=0\r\n" + moreKeys + "verzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
}

}  // namespace e2e
