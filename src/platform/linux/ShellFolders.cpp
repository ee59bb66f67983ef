// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShellFolders.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <climits>
#include <stdexcept>

namespace platform {
namespace {

QString Writable(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

QString ConfigFolder() {
    return Writable(QStandardPaths::GenericConfigLocation);
}

QString LinuxFolderFor(int csidl) {
    switch (csidl) {
        case 26:  // application data
            return ConfigFolder();
        case 39:  // pictures
            return Writable(QStandardPaths::PicturesLocation);
        case 5:  // documents
            return Writable(QStandardPaths::DocumentsLocation);
        case 13:  // music
            return Writable(QStandardPaths::MusicLocation);
        case 14:  // videos
            return Writable(QStandardPaths::MoviesLocation);
        case 0:   // desktop
        case 16:  // desktop directory
            return Writable(QStandardPaths::DesktopLocation);
        case 7:  // startup
            return ConfigFolder().isEmpty() ? QString() : ConfigFolder() + "/autostart";
        case 40:  // profile
            return QDir::homePath();
        case 20:  // fonts
            return Writable(QStandardPaths::FontsLocation);
        case 2:  // programs menu
            return Writable(QStandardPaths::ApplicationsLocation);
        default:  // SendTo, Favorites, Program Files, Recent, Windows, caches, virtual ones
            return {};
    }
}

}  // namespace

std::string SpecialFolderPath(int csidl) {
    QString folder = LinuxFolderFor(csidl);
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder.toStdString();
}

std::string TempFolderPath() {
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) folder = qEnvironmentVariable("TMPDIR");  // Qt names no missing one
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isWritable()) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "ShellFolders", "Der Ordner für temporäre Dateien \"%1\" ist nicht nutzbar.")
                .arg(folder)
                .toStdString());
    }
    return folder.toStdString();
}

std::string ProgramFilePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ComputerName() {
    return QSysInfo::machineHostName().toStdString();
}

}  // namespace platform
