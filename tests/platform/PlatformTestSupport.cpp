#include "PlatformTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <memory>

namespace {

std::unique_ptr<QProcess>& BusProcess() {
    static std::unique_ptr<QProcess> process;
    return process;
}

std::unique_ptr<QProcess>& XvfbProcess() {
    static std::unique_ptr<QProcess> process;
    return process;
}

void Stop(std::unique_ptr<QProcess>& process) {
    if (!process) return;
    process->terminate();
    if (!process->waitForFinished(5000)) process->kill();
    process->waitForFinished(5000);
    process.reset();
}

}  // namespace

QString PrivateSessionBus() {
    static QString address;
    if (!address.isEmpty()) return address;
    auto process = std::make_unique<QProcess>();
    process->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!process->waitForStarted(5000)) return {};
    QElapsedTimer timer;
    timer.start();
    while (!process->canReadLine() && timer.elapsed() < 10000) process->waitForReadyRead(200);
    address = QString::fromUtf8(process->readLine()).trimmed();
    if (address.isEmpty()) return {};
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    BusProcess() = std::move(process);
    return address;
}

QString StartXvfb(QProcess& process, const QString& screen) {
    QTemporaryFile numberFile;
    if (!numberFile.open()) return {};
    // -displayfd needs a descriptor of its own; the shell provides it and then is Xvfb.
    process.start("sh", {"-c",
                         "exec Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 \"$1\" "
                         "3>\"$0\" 2>/dev/null",
                         numberFile.fileName(), screen});
    if (!process.waitForStarted(5000)) return {};
    QElapsedTimer timer;
    timer.start();
    QByteArray number;
    while (timer.elapsed() < 10000) {
        QFile file(numberFile.fileName());
        if (file.open(QIODevice::ReadOnly)) number = file.readAll().trimmed();
        if (!number.isEmpty() || process.state() != QProcess::Running) break;
        QThread::msleep(20);
    }
    return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
}

QString PrivateXDisplay() {
    static QString display;
    if (!display.isEmpty()) return display;
    auto process = std::make_unique<QProcess>();
    display = StartXvfb(*process, "320x240x24");
    if (display.isEmpty()) return {};
    qputenv("DISPLAY", display.toUtf8());
    XvfbProcess() = std::move(process);
    return display;
}

void StopTestServices() {
    Stop(BusProcess());
    Stop(XvfbProcess());
}
