// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformTestSupport.h"

#include <QProcess>
#include <memory>

#include "support/XDisplay.h"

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
    address = testsupport::StartSessionBus(*process);
    if (address.isEmpty()) return {};
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    BusProcess() = std::move(process);
    return address;
}

QString PrivateXDisplay() {
    static QString display;
    if (!display.isEmpty()) return display;
    auto process = std::make_unique<QProcess>();
    display = testsupport::StartXvfb(*process, "320x240x24");
    if (display.isEmpty()) return {};
    XvfbProcess() = std::move(process);
    return display;
}

ScopedDisplay::ScopedDisplay(const QString& display) {
    if (qEnvironmentVariableIsSet("DISPLAY")) previous_ = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toUtf8());
}

ScopedDisplay::~ScopedDisplay() {
    if (previous_) {
        qputenv("DISPLAY", *previous_);
    } else {
        qunsetenv("DISPLAY");
    }
}

void StopTestServices() {
    Stop(BusProcess());
    Stop(XvfbProcess());
}
