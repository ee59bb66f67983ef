// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/linux/DesktopBackends.h"

namespace platform {
namespace detail {

Placement BufferedDesktop::CurrentPlacement() const {
    if (tile_ == "1") return Placement::Tiled;
    if (style_ == "2") return Placement::Stretched;
    return Placement::Centred;
}

void BufferedDesktop::ShowWallpaper(const std::filesystem::path& bitmapFile) {
    Show(bitmapFile, CurrentPlacement());
}

namespace fs = std::filesystem;

namespace {

// "Wallpaper.bmp" gives "Wallpaper-<stamp>.bmp".
fs::path CopyName(const fs::path& bitmap, qint64 stamp) {
    fs::path copy = bitmap;
    copy.replace_filename(bitmap.stem().string() + "-" + std::to_string(stamp) +
                          bitmap.extension().string());
    return copy;
}

// Saves the picture as a bitmap file of that name; false when it cannot be written whole.
bool SaveBitmapAt(const QImage& picture, const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return false;
    QFile out;
    if (!out.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return picture.save(&out, "bmp") && out.flush();
}

// Under the new name: `content` saved, else the bitmap linked or copied.
bool PlaceCopy(const fs::path& bitmapFile, const fs::path& copy, const QImage* content) {
    if (content) return SaveBitmapAt(*content, copy);
    std::error_code error;
    fs::create_hard_link(bitmapFile, copy, error);
    return !error || fs::copy_file(bitmapFile, copy, error);
}

fs::path FreshCopy(const fs::path& bitmapFile, const QImage* content) {
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    fs::path copy = CopyName(bitmapFile, stamp);
    std::error_code error;
    while (fs::exists(fs::symlink_status(copy, error))) copy = CopyName(bitmapFile, ++stamp);
    if (!PlaceCopy(bitmapFile, copy, content)) {
        fs::remove(copy, error);  // a half-written picture
        throw std::runtime_error(
            QCoreApplication::translate("Desktop", "Die Datei \"%1\" konnte nicht angelegt werden.")
                .arg(PathText(copy))
                .toStdString());
    }
    return copy;
}

bool IsCopyName(const std::string& name, const std::string& stem, const std::string& extension) {
    if (name.size() <= stem.size() + 1 + extension.size()) return false;
    if (name.compare(0, stem.size() + 1, stem + "-") != 0) return false;
    if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const auto digits = std::string_view(name).substr(
        stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void RemoveOlderCopies(const fs::path& bitmapFile, const fs::path& keep) {
    const std::string stem = bitmapFile.stem().string();
    const std::string extension = bitmapFile.extension().string();
    std::error_code error;
    std::vector<fs::path> older;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(bitmapFile.parent_path(), error)) {
        const fs::path& path = entry.path();
        if (path.filename() != keep.filename() &&
            IsCopyName(path.filename().string(), stem, extension) && entry.is_regular_file(error)) {
            older.push_back(path);
        }
    }
    for (const fs::path& path : older) fs::remove(path, error);
}

}  // namespace

void ShowUnderFreshName(const fs::path& bitmapFile,
                        const std::function<void(const fs::path&)>& tell, const QImage* content) {
    const fs::path copy = FreshCopy(bitmapFile, content);
    try {
        tell(copy);
    } catch (...) {
        std::error_code error;
        fs::remove(copy, error);
        throw;
    }
    RemoveOlderCopies(bitmapFile, copy);
}

// One name after the other, each inside the previous one's `tell`, so that a failure
// removes every new name and keeps every old one.
void MonitorFilesDesktop::ShowMonitorWallpapers(const std::vector<MonitorBitmap>& bitmaps,
                                                const std::function<void()>& waitForFiles) {
    waitForFiles();
    std::vector<fs::path> copies;
    const std::function<void(size_t)> next = [&](size_t index) {
        if (index == bitmaps.size()) {
            ShowMonitorFiles(bitmaps, copies);
            return;
        }
        ShowUnderFreshName(bitmaps[index].file, [&](const fs::path& copy) {
            copies.push_back(copy);
            next(index + 1);
        });
    };
    next(0);
}

QString FileUrl(const fs::path& file) {
    return "file://" +
           QString::fromLatin1(QByteArray::fromStdString(file.string()).toPercentEncoding("/"));
}

QString PathText(const fs::path& file) {
    return QFile::decodeName(QByteArray::fromStdString(file.string()));
}

QString BackslashQuoted(const QString& text, QChar quote) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(quote, QStringLiteral("\\") + quote);
    return quote + escaped + quote;
}

QImage ReadBitmapFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
    return QImage::fromData(QByteArrayView(bytes.data(), qsizetype(bytes.size())), "bmp");
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(30000);
    if (!finished) process.kill();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString reason = !errors.isEmpty() ? errors : process.errorString();
        throw std::runtime_error(
            QCoreApplication::translate("Desktop",
                                        "Das Hintergrundbild konnte nicht gesetzt werden (%1): %2")
                .arg(program, reason)
                .toStdString());
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

}  // namespace detail

namespace {

using Factory = std::unique_ptr<Desktop> (*)();

const std::map<std::string, Factory>& Factories() {
    static const std::map<std::string, Factory> factories = {
        {"x11", detail::CreateX11Desktop},           {"gnome", detail::CreateGnomeDesktop},
        {"cinnamon", detail::CreateCinnamonDesktop}, {"mate", detail::CreateMateDesktop},
        {"kde", detail::CreateKdeDesktop},           {"xfce", detail::CreateXfceDesktop},
        {"sway", detail::CreateSwayDesktop},
    };
    return factories;
}

// XDG_CURRENT_DESKTOP names (compared without case) and the back end serving them.
const std::map<QString, std::string>& SessionNames() {
    static const std::map<QString, std::string> names = {
        {"gnome", "gnome"},
        {"gnome-classic", "gnome"},
        {"gnome-flashback", "gnome"},
        {"budgie", "gnome"},
        {"unity", "gnome"},
        {"pantheon", "gnome"},
        {"x-cinnamon", "cinnamon"},
        {"cinnamon", "cinnamon"},
        {"mate", "mate"},
        {"kde", "kde"},
        {"xfce", "xfce"},
        {"sway", "sway"},
    };
    return names;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

DesktopEnvironment CurrentDesktopEnvironment() {
    return {Environment("MOTIVKARUSSELL_DESKTOP"), Environment("XDG_CURRENT_DESKTOP"),
            Environment("SWAYSOCK"), Environment("DISPLAY")};
}

std::string ChooseDesktopName(const DesktopEnvironment& environment) {
    if (!environment.overrideName.empty()) {
        const std::string name =
            QString::fromStdString(environment.overrideName).toLower().toStdString();
        if (Factories().count(name)) return name;
        throw std::runtime_error(
            QCoreApplication::translate("Desktop",
                                        "MOTIVKARUSSELL_DESKTOP=\"%1\" nennt keine bekannte "
                                        "Arbeitsoberfläche (x11, gnome, cinnamon, mate, kde, "
                                        "xfce, sway).")
                .arg(QString::fromStdString(environment.overrideName))
                .toStdString());
    }
    const QStringList sessions =
        QString::fromStdString(environment.currentDesktop).toLower().split(':', Qt::SkipEmptyParts);
    for (const QString& session : sessions) {
        const auto found = SessionNames().find(session.trimmed());
        if (found != SessionNames().end()) return found->second;
    }
    if (!environment.swaySocket.empty()) return "sway";
    if (!environment.display.empty()) return "x11";
    throw std::runtime_error(
        QCoreApplication::translate(
            "Desktop",
            "Keine unterstützte Arbeitsoberfläche gefunden: das Hintergrundbild kann nicht "
            "gesetzt werden (XDG_CURRENT_DESKTOP und DISPLAY sind leer oder unbekannt; "
            "MOTIVKARUSSELL_DESKTOP wählt eine Oberfläche aus).")
            .toStdString());
}

std::unique_ptr<Desktop> CreateDesktop(const std::string& name) {
    const auto found = Factories().find(name);
    if (found == Factories().end()) {
        throw std::runtime_error(
            QCoreApplication::translate("Desktop", "Unbekannte Arbeitsoberfläche \"%1\".")
                .arg(QString::fromStdString(name))
                .toStdString());
    }
    return found->second();
}

}  // namespace platform
