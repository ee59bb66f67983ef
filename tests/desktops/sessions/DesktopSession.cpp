// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktops/sessions/DesktopSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

constexpr uid_t kNobody = 65534;

constexpr QFileDevice::Permissions kPrivate =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

DesktopSession::DesktopSession(bool refusesRoot) : asNobody_(refusesRoot && ::geteuid() == 0) {
    // Nobody must be able to pass through to its own folders.
    QFile::setPermissions(root_.path(), kPrivate | QFileDevice::ExeOther);
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
          "DESKTOP_SESSION", "MOTIVKARUSSELL_DESKTOP", "DBUS_SESSION_BUS_ADDRESS",
          "QT_QPA_PLATFORM", "SESSION_MANAGER", "GSETTINGS_BACKEND"}) {
        environment_.remove(name);
    }
    environment_.insert("HOME", Folder("home"));
    environment_.insert("XDG_CONFIG_HOME", Folder("config"));
    environment_.insert("XDG_DATA_HOME", Folder("data"));
    environment_.insert("XDG_CACHE_HOME", Folder("cache"));
    environment_.insert("XDG_RUNTIME_DIR", Folder("runtime"));
    environment_.insert("LC_ALL", "C.UTF-8");
    // GTK programs would start an accessibility bus that outlives the session.
    environment_.insert("NO_AT_BRIDGE", "1");
    environment_.insert("GTK_A11Y", "none");
}

DesktopSession::~DesktopSession() {
    // Last started, first ended: the drawing programs before their bus and display.
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
        part->process->terminate();
        if (!part->process->waitForFinished(3000)) {
            part->process->kill();
            part->process->waitForFinished(3000);
        }
    }
}

QString DesktopSession::EndedParts() const {
    QString ended;
    for (const Part& part : parts_) {
        if (part.process->state() == QProcess::NotRunning) {
            ended += QString("%1 ended (exit code %2): %3\n")
                         .arg(part.name)
                         .arg(part.process->exitCode())
                         .arg(LogTail(part.name));
        }
    }
    return ended;
}

QString DesktopSession::Start() {
    const QString failure = StartDisplay();
    return failure.isEmpty() ? StartDrawing() : failure;
}

std::vector<QRect> DesktopSession::Monitors() const {
    if (!twoMonitors_) return {QRect(0, 0, 1024, 768)};
    if (rightAlone_) return {kRightMonitor};
    return {kLeftMonitor, kRightMonitor};
}

QString DesktopSession::Folder(const QString& name) const {
    const QString folder = root_.path() + "/" + name;
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, kPrivate);
        GiveToUser(folder);
    }
    return folder;
}

void DesktopSession::GiveToUser(const QString& path) const {
    if (asNobody_ && ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0) {
        ADD_FAILURE() << "cannot hand " << path.toStdString() << " to nobody";
    }
}

QStringList DesktopSession::AsUser(const QStringList& command) const {
    if (!asNobody_) return command;
    return QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} +
           command;
}

QProcess& DesktopSession::NewPart(const QString& part) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    parts_.push_back({part, std::move(process)});
    return *parts_.back().process;
}

void DesktopSession::Launch(const QString& program, const QStringList& arguments, QString part) {
    if (part.isEmpty()) part = program;
    QProcess& process = NewPart(part);
    process.setStandardOutputFile(LogFile(part));
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = AsUser(QStringList{program} + arguments);
    process.start(command.first(), command.mid(1));
    process.waitForStarted(10000);
}

QString DesktopSession::LogFile(const QString& part) const {
    return root_.path() + "/" + part + ".log";
}

QString DesktopSession::LogTail(const QString& part) const {
    QFile log(LogFile(part));
    if (!log.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = log.readAll();
    return QString::fromUtf8(text.right(1500));
}

QByteArray DesktopSession::Capture(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    const QStringList command = AsUser(QStringList{program} + arguments);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

int DesktopSession::Run(const QString& program, const QStringList& arguments, QString* errors) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    const QStringList command = AsUser(QStringList{program} + arguments);
    process.start(command.first(), command.mid(1));
    const bool finished = process.waitForFinished(60000);
    if (errors) *errors = QString::fromUtf8(process.readAllStandardError());
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
