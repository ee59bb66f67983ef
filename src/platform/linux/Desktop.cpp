#include <unistd.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/linux/DesktopBackends.h"

namespace platform {
namespace detail {

Placement BufferedDesktop::CurrentPlacement() const {
    if (tile_ == "1") return Placement::Tiled;
    if (style_ == "2") return Placement::Stretched;
    return Placement::Centred;
}

void BufferedDesktop::ShowWallpaper(const std::filesystem::path& bitmapFile) {
    Show(QFile::decodeName(QByteArray::fromStdString(bitmapFile.string())), CurrentPlacement());
}

namespace {

QString CopyName(const QFileInfo& bitmap, qint64 stamp) {
    return bitmap.dir().filePath(bitmap.completeBaseName() + "-" + QString::number(stamp) + "." +
                                 bitmap.suffix());
}

// Under the new name: `content` saved, else the bitmap linked or copied.
bool PlaceCopy(const QString& bitmapFile, const QString& copy, const QImage* content) {
    if (content) return content->save(copy, "bmp");
    return ::link(QFile::encodeName(bitmapFile).constData(), QFile::encodeName(copy).constData()) ==
               0 ||
           QFile::copy(bitmapFile, copy);
}

QString FreshCopy(const QString& bitmapFile, const QImage* content) {
    const QFileInfo bitmap(bitmapFile);
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString copy = CopyName(bitmap, stamp);
    while (QFileInfo::exists(copy)) copy = CopyName(bitmap, ++stamp);
    if (!PlaceCopy(bitmapFile, copy, content)) {
        QFile::remove(copy);  // a half-written picture
        throw std::runtime_error(
            QString("Die Datei \"%1\" konnte nicht angelegt werden.").arg(copy).toStdString());
    }
    return copy;
}

void RemoveOlderCopies(const QString& bitmapFile, const QString& keep) {
    const QFileInfo bitmap(bitmapFile);
    const QRegularExpression copyName("^" + QRegularExpression::escape(bitmap.completeBaseName()) +
                                      "-[0-9]+\\." + QRegularExpression::escape(bitmap.suffix()) +
                                      "$");
    const QString keepName = QFileInfo(keep).fileName();
    QDir folder = bitmap.dir();
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (name != keepName && copyName.match(name).hasMatch()) folder.remove(name);
    }
}

}  // namespace

void ShowUnderFreshName(const QString& bitmapFile, const std::function<void(const QString&)>& tell,
                        const QImage* content) {
    const QString copy = FreshCopy(bitmapFile, content);
    try {
        tell(copy);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    RemoveOlderCopies(bitmapFile, copy);
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(30000);
    if (!finished) process.kill();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString reason = !errors.isEmpty() ? errors : process.errorString();
        throw std::runtime_error(QString("Das Hintergrundbild konnte nicht gesetzt werden (%1): %2")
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

Desktop* testDesktop = nullptr;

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
            QString("MOTIVKARUSSELL_DESKTOP=\"%1\" nennt keine bekannte Arbeitsoberfläche "
                    "(x11, gnome, cinnamon, mate, kde, xfce, sway).")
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
        "Keine unterstützte Arbeitsoberfläche gefunden: das Hintergrundbild kann nicht gesetzt "
        "werden (XDG_CURRENT_DESKTOP und DISPLAY sind leer oder unbekannt; "
        "MOTIVKARUSSELL_DESKTOP wählt eine Oberfläche aus).");
}

std::unique_ptr<Desktop> CreateDesktop(const std::string& name) {
    const auto found = Factories().find(name);
    if (found == Factories().end()) {
        throw std::runtime_error("Unbekannte Arbeitsoberfläche \"" + name + "\".");
    }
    return found->second();
}

Desktop& CurrentDesktop() {
    if (testDesktop) return *testDesktop;
    static std::unique_ptr<Desktop> desktop;
    if (!desktop) desktop = CreateDesktop(ChooseDesktopName(CurrentDesktopEnvironment()));
    return *desktop;
}

void SetDesktopForTesting(Desktop* desktop) {
    testDesktop = desktop;
}

}  // namespace platform
