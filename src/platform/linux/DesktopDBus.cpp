// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QScreen>
#include <stdexcept>

#include "platform/linux/DesktopBackends.h"

namespace platform::detail {
namespace {

constexpr int kCallTimeoutMs = 10000;

QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "Desktop",
                "Das Hintergrundbild konnte nicht gesetzt werden: keine Verbindung zum "
                "D-Bus der Sitzung (%1).")
                .arg(bus.lastError().message())
                .toStdString());
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throw std::runtime_error(
            QCoreApplication::translate("Desktop",
                                        "Das Hintergrundbild konnte nicht gesetzt werden (%1): %2")
                .arg(service, reply.errorMessage())
                .toStdString());
    }
    return reply;
}

// A JavaScript string literal; JSON's escaping is valid there.
QString ScriptString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

class KdeDesktop : public MonitorFilesDesktop {
  public:
    std::vector<Monitor> MonitorsForChange() override { return SessionMonitorsForChange(); }

  protected:
    // Each screen's desktops, found by the screen's top-left corner, get its monitor's
    // picture.
    void ShowMonitorFiles(const std::vector<MonitorBitmap>& bitmaps,
                          const std::vector<std::filesystem::path>& copies) override {
        QStringList images;
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            const ScreenArea& area = bitmaps[i].monitor.area;
            images << QString("\"%1,%2\": %3")
                          .arg(area.left)
                          .arg(area.top)
                          .arg(ScriptString(FileUrl(copies[i])));
        }
        Evaluate("var images = {" + images.join(", ") + "};\n",
                 "    if (d.screen < 0) continue;\n"
                 "    var g = screenGeometry(d.screen);\n"
                 "    var image = images[g.x + \",\" + g.y];\n"
                 "    if (!image) continue;\n",
                 "image", CurrentPlacement());
    }

    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        ShowUnderFreshName(bitmapFile, [&](const std::filesystem::path& copy) {
            Evaluate({}, {}, ScriptString(FileUrl(copy)), placement);
        });
    }

  private:
    // Sets the picture `image` (a script expression) on each desktop that `choose` (lines
    // in the loop over the desktops, with `d` the desktop) does not skip; `before` comes
    // ahead of the loop.
    void Evaluate(const QString& before, const QString& choose, const QString& image,
                  Placement placement) const {
        const QString colourLine = BackgroundColour()
                                       ? "    d.writeConfig(\"Color\", " +
                                             ScriptString(BackgroundColour()->name()) + ");\n"
                                       : QString();
        const QString script =
            before +
            QString(
                "var all = desktops();\n"
                "for (var i = 0; i < all.length; i++) {\n"
                "    var d = all[i];\n"
                "%1"
                "    d.wallpaperPlugin = \"org.kde.image\";\n"
                "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                "    d.writeConfig(\"Image\", %2);\n"
                "    d.writeConfig(\"FillMode\", %3);\n"
                "%4"
                "}\n")
                // One pass, so that a "%" in the path is never taken for a placeholder.
                .arg(choose, image, QString::number(ByPlacement(placement, 6, 0, 3)), colourLine);
        Call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
             {script});
    }
};

const QString kXfconfService = "org.xfce.Xfconf";
const QString kXfconfPath = "/org/xfce/Xfconf";
const QString kXfconfInterface = "org.xfce.Xfconf";
const QString kXfceChannel = "xfce4-desktop";

// The backdrop folders ("/backdrop/screen0/monitor<name>/workspaceN") that xfdesktop
// keeps.
QStringList XfceBackdropsKept() {
    QStringList backdrops;
    try {
        const QDBusMessage reply = Call(kXfconfService, kXfconfPath, kXfconfInterface,
                                        "GetAllProperties", {kXfceChannel, QString("/backdrop")});
        QVariantMap properties;
        reply.arguments().value(0).value<QDBusArgument>() >> properties;
        static const QRegularExpression backdrop(
            "^(/backdrop/screen0/monitor[^/]+/workspace[0-9]+)/");
        for (const QString& property : properties.keys()) {
            const QRegularExpressionMatch match = backdrop.match(property);
            if (match.hasMatch()) backdrops << match.captured(1);
        }
    } catch (const std::runtime_error&) {
        // xfconfd reports a channel that was never written as an error.
    }
    backdrops.removeDuplicates();
    return backdrops;
}

// The first workspace of a monitor by the name xfdesktop gives it (the output's):
// xfdesktop reads it once it starts, should it not run yet.
QString FirstWorkspace(const QString& monitor) {
    return "/backdrop/screen0/monitor" + monitor + "/workspace0";
}

// Every backdrop kept, and the first workspace of each screen.
QStringList XfceBackdrops() {
    QStringList backdrops = XfceBackdropsKept();
    for (const QScreen* screen : QGuiApplication::screens()) {
        backdrops << FirstWorkspace(screen->name());
    }
    backdrops.removeDuplicates();
    if (backdrops.isEmpty()) {
        throw std::runtime_error(
            QCoreApplication::translate("Desktop",
                                        "Das Hintergrundbild konnte nicht gesetzt werden: XFCE "
                                        "kennt noch keinen Bildschirm "
                                        "(xfce4-desktop hat keine Einträge unter /backdrop).")
                .toStdString());
    }
    return backdrops;
}

// One monitor's backdrops among those kept, and its first workspace.
QStringList MonitorBackdrops(const QStringList& kept, const QString& monitor) {
    const QString folder = "/backdrop/screen0/monitor" + monitor + "/workspace";
    QStringList backdrops =
        kept.filter(QRegularExpression("^" + QRegularExpression::escape(folder) + "[0-9]+$"));
    if (!backdrops.contains(FirstWorkspace(monitor))) backdrops << FirstWorkspace(monitor);
    return backdrops;
}

// xfdesktop's colour: an array of four doubles (red, green, blue, alpha).
QVariant XfceColour(const QColor& colour) {
    return QVariant::fromValue(
        QVariantList{double(colour.redF()), double(colour.greenF()), double(colour.blueF()), 1.0});
}

class XfceDesktop : public MonitorFilesDesktop {
  public:
    std::vector<Monitor> MonitorsForChange() override { return SessionMonitorsForChange(); }

  protected:
    // Each monitor's own backdrops, found by its connector's name.
    void ShowMonitorFiles(const std::vector<MonitorBitmap>& bitmaps,
                          const std::vector<std::filesystem::path>& copies) override {
        const QStringList kept = XfceBackdropsKept();
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            const QString monitor = QString::fromStdString(bitmaps[i].monitor.name);
            for (const QString& backdrop : MonitorBackdrops(kept, monitor)) {
                SetBackdrop(backdrop, copies[i], CurrentPlacement());
            }
        }
    }

    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        ShowUnderFreshName(bitmapFile, [&](const std::filesystem::path& copy) {
            for (const QString& backdrop : XfceBackdrops()) SetBackdrop(backdrop, copy, placement);
        });
    }

  private:
    void SetBackdrop(const QString& backdrop, const std::filesystem::path& picture,
                     Placement placement) const {
        Set(backdrop + "/image-style", ByPlacement(placement, 1, 3, 2));
        if (BackgroundColour()) {
            Set(backdrop + "/color-style", 0);  // solid, not a gradient
            Set(backdrop + "/rgba1", XfceColour(*BackgroundColour()));
        }
        Set(backdrop + "/last-image", PathText(picture));
    }

    static void Set(const QString& property, const QVariant& value) {
        Call(kXfconfService, kXfconfPath, kXfconfInterface, "SetProperty",
             {kXfceChannel, property, QVariant::fromValue(QDBusVariant(value))});
    }
};

}  // namespace

std::unique_ptr<Desktop> CreateKdeDesktop() {
    return std::make_unique<KdeDesktop>();
}
std::unique_ptr<Desktop> CreateXfceDesktop() {
    return std::make_unique<XfceDesktop>();
}

}  // namespace platform::detail
