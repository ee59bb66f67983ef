// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "support/PrivateHome.h"
#include "support/Wait.h"

// For the tests that start programs on a virtual X display (Xvfb), with a session bus of
// their own where they need one, and look at what a user would see there.
namespace testsupport {

inline QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Starts a server in process that prints where it can be reached as its first line, its
// error output going to errorLog; returns that line, empty when none comes within 10 s.
inline QString StartServer(QProcess& process, const QString& program, const QStringList& arguments,
                           const QString& errorLog) {
    process.setStandardErrorFile(errorLog);
    process.start(program, arguments);
    WaitFor(
        [&] {
            process.waitForReadyRead(100);
            return process.canReadLine() || process.state() == QProcess::NotRunning;
        },
        10s);
    return QString::fromUtf8(process.readLine()).trimmed();
}

// Starts Xvfb in process on a free display number (-noreset: the root window keeps its
// picture when the last client leaves); returns the display (":N"), empty when it did not
// start. DISPLAY stays as it is.
inline QString StartXvfb(QProcess& process, const QString& screen = "1024x768x24",
                         const QString& errorLog = QProcess::nullDevice()) {
    const QString number = StartServer(
        process, "Xvfb",
        {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen}, errorLog);
    return number.isEmpty() ? QString() : ":" + number;
}

// A display that no X server serves while this object lives: it holds the display's
// abstract socket, bound but not listening, so that a server looking for a free number
// (-displayfd) passes it by and a client is refused; the socket file does not exist.
// Name() is empty when no number was free.
class UnservedDisplay {
  public:
    UnservedDisplay() {
        for (int number = 0; number < 1000 && name_.isEmpty(); ++number) {
            const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
            if (!QFile::exists(QString::fromLatin1(path)) && HoldAbstractSocket(path)) {
                name_ = ":" + QString::number(number);
            }
        }
    }
    ~UnservedDisplay() {
        if (socket_ >= 0) close(socket_);
    }
    UnservedDisplay(const UnservedDisplay&) = delete;
    UnservedDisplay& operator=(const UnservedDisplay&) = delete;
    QString Name() const { return name_; }

  private:
    bool HoldAbstractSocket(const QByteArray& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.constData(), path.size());  // NUL first: abstract
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            socket_ = fd;
            return true;
        }
        if (fd >= 0) close(fd);
        return false;
    }

    int socket_ = -1;
    QString name_;
};

// Starts a private D-Bus session bus in process; returns its address, empty when it did
// not start. The services it starts on demand get the process's environment.
inline QString StartSessionBus(QProcess& process,
                               const QString& errorLog = QProcess::nullDevice()) {
    return StartServer(process, "dbus-daemon", {"--session", "--nofork", "--print-address=1"},
                       errorLog);
}

// The C locale for everything but the interface, which the tests read in German.
inline void GermanInterface(QProcessEnvironment& environment) {
    environment.remove("LC_ALL");
    environment.insert("LANG", "C.UTF-8");
    environment.insert("LC_MESSAGES", "de_DE.UTF-8");
}

// The program's environment: HOME ("<root>/home/") and the XDG folders below root, the bare X11
// desktop on the display DISPLAY names, and no D-Bus session.
inline QProcessEnvironment ProgramEnvironment(const QString& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    UsePrivateHome(environment, root);
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("MOTIVKARUSSELL_DESKTOP", "x11");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    GermanInterface(environment);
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
