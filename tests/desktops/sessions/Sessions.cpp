// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include "desktops/sessions/DesktopSession.h"
#include "support/XDisplay.h"

using namespace std::chrono_literals;
using testsupport::WaitFor;

XDesktopSession::XDesktopSession(const QString& currentDesktop) : DesktopSession(false) {
    environment_.insert("XDG_CURRENT_DESKTOP", currentDesktop);
    environment_.insert("QT_QPA_PLATFORM", "xcb");
}

QString XDesktopSession::StartDisplay() {
    const QString display =
        twoMonitors_ ? StartDummyXorg()
                     : testsupport::StartXvfb(NewPart("Xvfb"), "1024x768x24", LogFile("Xvfb"));
    if (display.isEmpty()) return "the X server did not start: " + LogTail(XServer());
    environment_.insert("DISPLAY", display);
    if (twoMonitors_) {
        const QString failure = PlaceOutputs();
        if (!failure.isEmpty()) return failure;
    }
    // Started after DISPLAY and the folders are set: services it starts on demand
    // (xfconfd, dconf) inherit them.
    const QString address =
        testsupport::StartSessionBus(NewPart("dbus-daemon"), LogFile("dbus-daemon"));
    if (address.isEmpty()) return "dbus-daemon did not start: " + LogTail("dbus-daemon");
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
    return {};
}

namespace {

// DUMMY0 at the left, lower down; DUMMY1, the primary, at its right.
const std::pair<const char*, QRect> kDummyOutputs[] = {{"DUMMY0", DesktopSession::kLeftMonitor},
                                                       {"DUMMY1", DesktopSession::kRightMonitor}};

}  // namespace

QString XDesktopSession::XServer() const {
    return twoMonitors_ ? "Xorg" : "Xvfb";
}

// Xvfb adds monitors only without an output, which GTK desktops do not see; the dummy
// driver's outputs are placed as real ones are.
QString XDesktopSession::StartDummyXorg() {
    const QString config = root_.path() + "/xorg.conf";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(
        "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
        "  VideoRam 65536\nEndSection\n"
        "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
        "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n"
        "    Virtual 1024 768\n  EndSubSection\nEndSection\n");
    file.close();
    const QString number = testsupport::StartServer(
        NewPart("Xorg"), "Xorg",
        {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-config", config, "-configdir",
         Folder("xorg.conf.d"), "-logfile", root_.path() + "/Xorg.server.log"},
        LogFile("Xorg"));
    return number.isEmpty() ? QString() : ":" + number;
}

QString XDesktopSession::AddOutputMode(const QString& output, QSize size) {
    const int w = size.width(), h = size.height();
    const QString mode = QString("%1x%2").arg(w).arg(h);
    // The driver shows nothing: any timings of that size do.
    QStringList timings = {QString::number((w + 128) * (h + 32) * 60 / 1e6, 'f', 2)};
    for (const int each : {w, w + 16, w + 64, w + 128, h, h + 1, h + 4, h + 32}) {
        timings << QString::number(each);
    }
    QString errors;
    // A mode made before for the other output is there already.
    Run("xrandr", QStringList{"--newmode", mode} + timings, &errors);
    if (Run("xrandr", {"--addmode", output, mode}, &errors) != 0) {
        return "xrandr cannot make the mode " + mode + ": " + errors;
    }
    return {};
}

// The outputs' modes, then their places.
QString XDesktopSession::PlaceOutputs() {
    for (const auto& [output, area] : kDummyOutputs) {
        const QString failure = AddOutputMode(output, area.size());
        if (!failure.isEmpty()) return failure;
    }
    return ArrangeOutputs();
}

QString XDesktopSession::AddLeftMonitor() {
    rightAlone_ = false;
    return ArrangeOutputs();
}

QString XDesktopSession::RemoveLeftMonitor() {
    rightAlone_ = true;
    return ArrangeOutputs();
}

QString XDesktopSession::ArrangeOutputs() {
    QStringList arguments;
    for (const auto& [output, area] : kDummyOutputs) {
        arguments << "--output" << output;
        if (rightAlone_ && area == kLeftMonitor) {
            arguments << "--off";
            continue;
        }
        arguments << "--mode" << QString("%1x%2").arg(area.width()).arg(area.height()) << "--pos"
                  << QString("%1x%2").arg(area.x()).arg(area.y());
    }
    QString errors;
    if (Run("xrandr", arguments << "--primary", &errors) != 0) {
        return "xrandr cannot place the outputs: " + errors;
    }
    // The driver calls an output connected once it has a mode, from the next probe on;
    // a query probes, GTK does not.
    Run("xrandr", {"--query"});
    return {};
}

QImage XDesktopSession::Screenshot() {
    return QImage::fromData(Capture("sh", {"-c", "xwd -root -silent | convert xwd:- png:-"}),
                            "PNG");
}

namespace {

class BareX11Session : public XDesktopSession {
  public:
    BareX11Session() : XDesktopSession("") {}
    QString StartDrawing() override { return {}; }
};

// xfdesktop draws the backdrop on a desktop window of its own. Without a window manager
// it waits for a first change before it draws, so the session has one, as at a login.
class XfceSession : public XDesktopSession {
  public:
    XfceSession() : XDesktopSession("XFCE") {}

    // Ready once xfdesktop has its window and its settings (its own, or those the
    // program wrote before it started).
    QString StartDrawing() override {
        Launch("openbox", {});
        if (!WaitFor(
                [this] {
                    return Capture("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                        .contains("window id");
                },
                30s)) {
            return "openbox did not start: " + LogTail("openbox");
        }
        Launch("xfdesktop", {});
        const bool ready = WaitFor(
            [this] {
                return !Capture("xdotool", {"search", "--classname", "xfdesktop"}).isEmpty() &&
                       Capture("xfconf-query", {"-c", "xfce4-desktop", "-l"})
                           .contains(twoMonitors_ ? "/backdrop/screen0/monitorDUMMY1/"
                                                  : "/backdrop/screen0/monitor");
            },
            30s);
        if (!ready) {
            return "xfdesktop did not start: " + LogTail("xfdesktop") +
                   Capture("xfconf-query", {"-c", "xfce4-desktop", "-l"});
        }
        return WaitFor([this] { return BackdropsDrawn(); }, 30s)
                   ? QString()
                   : "xfdesktop draws no backdrop: " + LogTail("xfdesktop");
    }

  private:
    // xfdesktop 4.18 may crash ("corrupted double-linked list") when a backdrop changes
    // while it still loads the one it started with; a user's session manager starts it
    // again, a test's does not. So the session is ready once every monitor shows a
    // backdrop.
    bool BackdropsDrawn() {
        const QImage screen = Screenshot();
        if (screen.isNull()) return false;
        for (const QRect& monitor : Monitors()) {
            const QPoint centre = monitor.center() - ScreenshotOrigin();
            if (!screen.rect().contains(centre) || (screen.pixel(centre) & 0xffffff) == 0) {
                return false;
            }
        }
        return true;
    }
};

// caja draws MATE's desktop window, icons and background from GSettings.
class MateSession : public XDesktopSession {
  public:
    MateSession() : XDesktopSession("MATE") {}

    QString StartDrawing() override {
        // Without the fade a change shows in a fraction of a second.
        Run("gsettings", {"set", "org.mate.background", "background-fade", "false"});
        Launch("caja", {"--no-default-window", "--force-desktop", "--sm-client-disable"});
        const bool shown = WaitFor(
            [this] {
                return !Capture("xdotool",
                                {"search", "--onlyvisible", "--classname", "desktop_window"})
                            .isEmpty();
            },
            30s);
        return shown ? QString() : "caja shows no desktop: " + LogTail("caja");
    }
};

// The part of GNOME's session manager that cinnamon-settings-daemon waits for: the
// session runs, and a client that registers gets a path.
class SessionManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

  public:
    bool Connect(const QString& busAddress) {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, ConnectionName());
        return bus.registerObject(
                   kPath, this,
                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               bus.registerService(kService);
    }
    void Disconnect() {
        QDBusConnection bus(ConnectionName());
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(ConnectionName());
    }

  public slots:
    bool IsSessionRunning() { return true; }
    QDBusObjectPath RegisterClient(const QString&, const QString&) {
        // A client that registers before the session runs is told when it does.
        QTimer::singleShot(200, this, [this] { emit SessionRunning(); });
        return QDBusObjectPath(kPath + "/Client" + QString::number(++clients_));
    }

  signals:
    void SessionRunning();

  private:
    QString ConnectionName() const {
        return "session-manager-" + QString::number(quintptr(this), 16);
    }

    static inline const QString kService = "org.gnome.SessionManager";
    static inline const QString kPath = "/org/gnome/SessionManager";
    int clients_ = 0;
};

// Serves the stand-in on a thread and a bus connection of its own, so that the test
// may block while the desktop talks to it.
class SessionManagerService {
  public:
    SessionManagerService() { standIn_->moveToThread(&thread_); }
    ~SessionManagerService() {
        if (!thread_.isRunning()) {
            delete standIn_;
            return;
        }
        QMetaObject::invokeMethod(
            standIn_,
            [this] {
                standIn_->Disconnect();
                delete standIn_;
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    SessionManagerService(const SessionManagerService&) = delete;
    SessionManagerService& operator=(const SessionManagerService&) = delete;

    bool Serve(const QString& busAddress) {
        thread_.start();
        bool served = false;
        QMetaObject::invokeMethod(
            standIn_, [&] { served = standIn_->Connect(busAddress); },
            Qt::BlockingQueuedConnection);
        return served;
    }

  private:
    QThread thread_;
    SessionManagerStandIn* standIn_ = new SessionManagerStandIn;
};

// csd-background draws Cinnamon's background on the root window. (nemo-desktop is left
// out: without a compositor its see-through desktop window shows black.)
class CinnamonSession : public XDesktopSession {
  public:
    CinnamonSession() : XDesktopSession("X-Cinnamon") {}

    QString StartDrawing() override {
        if (!sessionManager_.Serve(environment_.value("DBUS_SESSION_BUS_ADDRESS"))) {
            return "the session manager stand-in cannot serve";
        }
        Run("gsettings", {"set", "org.cinnamon.desktop.background", "background-fade", "false"});
        Launch("csd-background", {});
        const bool drawn = WaitFor(
            [this] {
                return Capture("xprop", {"-root", "_XROOTPMAP_ID"}).contains("pixmap id");
            },
            30s);
        return drawn ? QString() : "csd-background draws nothing: " + LogTail("csd-background");
    }

  private:
    SessionManagerService sessionManager_;
};

// plasmashell draws Plasma's desktop window and its panel; it needs no window manager.
class KdeSession : public XDesktopSession {
  public:
    KdeSession() : XDesktopSession("KDE") {}

    // Ready once its scripting interface sees a desktop (10 to 15 s after the start).
    QString StartDrawing() override {
        Launch("plasmashell", {});
        const bool ready = WaitFor(
            [this] {
                return Run("dbus-send", {"--session", "--print-reply", "--dest=org.kde.plasmashell",
                                         "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
                                         "string:if (desktops().length == 0) throw 'none';"}) == 0;
            },
            90s);
        return ready ? QString() : "plasmashell shows no desktop: " + LogTail("plasmashell");
    }

    // Qt Quick lays tiles out from the middle of the screen.
    QPoint TileOrigin(QSize screen, QSize tile) const override {
        return {(screen.width() - tile.width()) / 2, (screen.height() - tile.height()) / 2};
    }
};

// gnome-shell's part of a session, on an X display or as the Wayland compositor. It needs
// a system bus (an empty one does) and starts in the overview, which the test closes as
// a user would.
template <typename Display>
class GnomeShellSession : public Display {
  protected:
    using Display::Display;

    // Ready once the shell shows its overview.
    QString StartShell(const QStringList& arguments) {
        const QString systemBus =
            testsupport::StartSessionBus(this->NewPart("system-bus"), this->LogFile("system-bus"));
        if (systemBus.isEmpty()) return "no system bus: " + this->LogTail("system-bus");
        this->environment_.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
        // The banner telling root to log in as someone else would cover the top right.
        this->Run("gsettings", {"set", "org.gnome.desktop.notifications", "show-banners", "false"});
        this->Launch("gnome-shell", arguments);
        if (!WaitFor([this] { return Overview().contains("true"); }, 90s)) {
            return "gnome-shell shows no overview: " + this->LogTail("gnome-shell");
        }
        return {};
    }

    QString CloseOverview() {
        const bool closed = WaitFor(
            [this] {
                this->Run("gdbus",
                          {"call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                           "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Set",
                           "org.gnome.Shell", "OverviewActive", "<false>"});
                return Overview().contains("false");
            },
            30s);
        return closed ? QString() : "the overview stays open: " + this->LogTail("gnome-shell");
    }

  private:
    QString Overview() {
        return QString::fromUtf8(this->Capture(
            "gdbus", {"call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                      "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Get",
                      "org.gnome.Shell", "OverviewActive"}));
    }
};

// gnome-shell as the X11 compositor on Xvfb.
class GnomeSession : public GnomeShellSession<XDesktopSession> {
  public:
    GnomeSession() : GnomeShellSession("GNOME") {}

    QString StartDrawing() override {
        QString failure = StartShell({"--x11", "--replace"});
        // Without a monitor configuration of its own it lays the monitors out anew.
        if (failure.isEmpty() && twoMonitors_) failure = ArrangeOutputs();
        return failure.isEmpty() ? CloseOverview() : failure;
    }
};

// gnome-shell as a headless Wayland compositor, its monitors virtual ones, the program a
// Wayland client of it.
class GnomeWaylandSession : public GnomeShellSession<DesktopSession> {
  public:
    GnomeWaylandSession() : GnomeShellSession(false) {
        environment_.insert("XDG_CURRENT_DESKTOP", "GNOME");
        environment_.insert("QT_QPA_PLATFORM", "wayland");
    }

    QString StartDisplay() override {
        const QString address =
            testsupport::StartSessionBus(NewPart("dbus-daemon"), LogFile("dbus-daemon"));
        if (address.isEmpty()) return "dbus-daemon did not start: " + LogTail("dbus-daemon");
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
        QStringList arguments = {"--wayland", "--headless", "--no-x11"};
        for (const auto& [connector, area] : Monitors()) {
            arguments << "--virtual-monitor"
                      << QString("%1x%2").arg(area.width()).arg(area.height());
        }
        QString failure = StartShell(arguments);
        if (!failure.isEmpty()) return failure;
        const QString display = QDir(environment_.value("XDG_RUNTIME_DIR"))
                                    .entryList({"wayland-[0-9]"}, QDir::System)
                                    .value(0);
        if (display.isEmpty())
            return "gnome-shell has no Wayland display: " + LogTail("gnome-shell");
        environment_.insert("WAYLAND_DISPLAY", display);
        if (twoMonitors_) failure = ArrangeMonitors();
        return failure;
    }
    // The shell draws the background itself.
    QString StartDrawing() override { return CloseOverview(); }

    // The shell's screenshot method serves only callers that own one of a few names.
    QImage Screenshot() override {
        QDBusConnection bus = Bus();
        if (!bus.isConnected()) return {};
        bus.registerService("org.gnome.Screenshot");
        const QString file = root_.path() + "/screenshot.png";
        QFile::remove(file);
        const QDBusMessage reply = bus.call(
            QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell/Screenshot",
                                           "org.gnome.Shell.Screenshot", "Screenshot")
            << false << false << file);
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return QImage(file, "PNG");
    }

    ~GnomeWaylandSession() override { QDBusConnection::disconnectFromBus(BusName()); }

  private:
    // The shell's virtual monitors in the order it names them Meta-0, Meta-1, ...
    std::vector<std::pair<QString, QRect>> Monitors() const {
        if (!twoMonitors_) return {{"Meta-0", QRect(0, 0, 1024, 768)}};
        return {{"Meta-0", kLeftMonitor}, {"Meta-1", kRightMonitor}};
    }

    // The shell lines its virtual monitors up from the origin, the last one primary; the
    // test places them as on X, the right one primary, for this run only.
    QString ArrangeMonitors() {
        const QRegularExpression serial("^\\(uint32 (\\d+),");
        const QString state = QString::fromUtf8(
            Capture("gdbus", {"call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
                              "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
                              "org.gnome.Mutter.DisplayConfig.GetCurrentState"}));
        const QRegularExpressionMatch match = serial.match(state);
        if (!match.hasMatch()) return "mutter tells no monitor state: " + state;
        QStringList logical;
        for (const auto& [connector, area] : Monitors()) {
            logical << QString("(%1, %2, 1.0, uint32 0, %3, [('%4', '%5x%6@60.000', @a{sv} {})])")
                           .arg(area.x())
                           .arg(area.y())
                           .arg(area == kRightMonitor ? "true" : "false", connector)
                           .arg(area.width())
                           .arg(area.height());
        }
        QString errors;
        const int temporary = 1;
        if (Run("gdbus",
                {"call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                 "/org/gnome/Mutter/DisplayConfig", "--method",
                 "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", match.captured(1),
                 QString::number(temporary), "[" + logical.join(", ") + "]", "@a{sv} {}"},
                &errors) != 0) {
            return "mutter does not place the monitors: " + errors;
        }
        return {};
    }

    QString BusName() const { return "gnome-screenshot-" + QString::number(quintptr(this), 16); }
    QDBusConnection Bus() const {
        return QDBusConnection::connectToBus(environment_.value("DBUS_SESSION_BUS_ADDRESS"),
                                             BusName());
    }
};

// sway on a headless output, drawn by pixman: no GPU, no input devices.
class SwaySession : public DesktopSession {
  public:
    SwaySession() : DesktopSession(true) {
        environment_.insert("WLR_BACKENDS", "headless");
        environment_.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        environment_.insert("WLR_RENDERER", "pixman");
        environment_.insert("QT_QPA_PLATFORM", "wayland");
    }

    QString StartDisplay() override {
        if (twoMonitors_) environment_.insert("WLR_HEADLESS_OUTPUTS", rightAlone_ ? "1" : "2");
        Launch("sway", {"--config", "/dev/null"});
        const QDir runtime(environment_.value("XDG_RUNTIME_DIR"));
        QString socket, display;
        const bool listening = WaitFor(
            [&] {
                socket = runtime.entryList({"sway-ipc.*.sock"}, QDir::System).value(0);
                display = runtime.entryList({"wayland-[0-9]"}, QDir::System).value(0);
                return !socket.isEmpty() && !display.isEmpty();
            },
            30s);
        if (!listening) return "sway did not start: " + LogTail("sway");
        environment_.insert("SWAYSOCK", runtime.filePath(socket));
        environment_.insert("WAYLAND_DISPLAY", display);
        const bool answers = WaitFor(
            [this] {
                return Run("swaymsg", {"-t", "get_outputs"}) == 0;
            },
            30s);
        if (!answers) return "sway does not answer: " + LogTail("sway");
        const QString failure = StartUserBus();
        if (!failure.isEmpty()) return failure;
        return twoMonitors_ ? PlaceOutputs() : QString();
    }
    // sway draws its backgrounds itself (through swaybg).
    QString StartDrawing() override { return {}; }

    QImage Screenshot() override { return QImage::fromData(Capture("grim", {"-"}), "PNG"); }

    // A new headless output, HEADLESS-2, placed at the left; the right one stays primary.
    QString AddLeftMonitor() override {
        QString errors;
        if (Run("swaymsg", {"create_output"}, &errors) != 0)
            return "sway makes no output: " + errors;
        rightAlone_ = false;
        return PlaceOutputs();
    }

  private:
    // The session's bus for its user, as sway's user is not root.
    QString StartUserBus() {
        const QStringList command =
            AsUser({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
        const QString address = testsupport::StartServer(NewPart("dbus-daemon"), command.first(),
                                                         command.mid(1), LogFile("dbus-daemon"));
        if (address.isEmpty()) return "dbus-daemon did not start: " + LogTail("dbus-daemon");
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
        return {};
    }

    // The outputs there are: HEADLESS-1 at the left, HEADLESS-2 at the right and primary;
    // where the session began with the right one alone, that is HEADLESS-1 and the one
    // added later HEADLESS-2.
    QString PlaceOutputs() {
        std::vector<std::pair<const char*, QRect>> outputs = {{"HEADLESS-1", kLeftMonitor},
                                                              {"HEADLESS-2", kRightMonitor}};
        if (rightAlone_) {
            outputs = {{"HEADLESS-1", kRightMonitor}};
            leftAddedLater_ = true;
        } else if (leftAddedLater_) {
            outputs = {{"HEADLESS-2", kLeftMonitor}, {"HEADLESS-1", kRightMonitor}};
        }
        QString errors;
        for (const auto& [output, area] : outputs) {
            const QStringList command = {"output",
                                         output,
                                         "mode",
                                         QString("%1x%2").arg(area.width()).arg(area.height()),
                                         "position",
                                         QString::number(area.x()),
                                         QString::number(area.y())};
            if (Run("swaymsg", command, &errors) != 0)
                return "sway cannot place its outputs: " + errors;
        }
        // The primary, as on X.
        for (const auto& [output, area] : outputs) {
            if (area == kRightMonitor) Run("swaymsg", {"focus", "output", output});
        }
        return {};
    }

    bool leftAddedLater_ = false;
};

}  // namespace

std::unique_ptr<DesktopSession> MakeBareX11Session() {
    return std::make_unique<BareX11Session>();
}

std::unique_ptr<DesktopSession> MakeXfceSession() {
    return std::make_unique<XfceSession>();
}

std::unique_ptr<DesktopSession> MakeCinnamonSession() {
    return std::make_unique<CinnamonSession>();
}

std::unique_ptr<DesktopSession> MakeGnomeSession() {
    return std::make_unique<GnomeSession>();
}

std::unique_ptr<DesktopSession> MakeGnomeWaylandSession() {
    return std::make_unique<GnomeWaylandSession>();
}

std::unique_ptr<DesktopSession> MakeKdeSession() {
    return std::make_unique<KdeSession>();
}

std::unique_ptr<DesktopSession> MakeMateSession() {
    return std::make_unique<MateSession>();
}

std::unique_ptr<DesktopSession> MakeSwaySession() {
    return std::make_unique<SwaySession>();
}

#include "Sessions.moc"
