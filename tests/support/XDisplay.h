#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>

// For the tests that start the real program on a virtual X display (Xvfb) and look at
// what a user would see there.
namespace testsupport {

using namespace std::chrono_literals;

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(100);
    }
    return true;
}

inline QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Starts Xvfb on a free display number (-noreset: the root window keeps its picture when
// the last client leaves) and points DISPLAY at it; false when it did not start.
inline bool StartXvfb(QProcess& xvfb, const QString& screen = "1024x768x24") {
    xvfb.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen});
    if (!xvfb.waitForStarted(10000)) return false;
    for (int i = 0; i < 100 && !xvfb.canReadLine(); ++i) xvfb.waitForReadyRead(100);
    const QByteArray number = xvfb.readLine().trimmed();
    if (number.isEmpty()) return false;
    qputenv("DISPLAY", ":" + number);
    return true;
}

// The program's environment: HOME ("<root>/home/") and the XDG folders below root (the
// runtime folder closed to others, as the session's is), the bare X11 desktop on the
// display DISPLAY names, and no D-Bus session.
inline QProcessEnvironment ProgramEnvironment(const QString& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root + "/home/");
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = root + "/" + name;
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(name, folder);
    }
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("MOTIVKARUSSELL_DESKTOP", "x11");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return environment;
}

// The colour of one pixel of the root window as "#RRGGBB".
inline QString RootPixel(int x, int y) {
    const QString line = Output("bash", {"-c", QString("xwd -root -silent | convert xwd:- -crop "
                                                       "1x1+%1+%2 -depth 8 txt:- | tail -n1")
                                                   .arg(x)
                                                   .arg(y)});
    const qsizetype hash = line.indexOf('#');
    return hash < 0 ? QString() : line.mid(hash, 7).toUpper();
}

inline bool WindowVisible(const QString& titlePattern, const QString& field = "--name") {
    return !Output("xdotool", {"search", "--onlyvisible", field, titlePattern}).isEmpty();
}

}  // namespace testsupport
