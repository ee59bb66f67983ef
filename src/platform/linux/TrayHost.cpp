// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrayHost.h"

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <string>

// Xlib comes last: its macros (Bool, Status, ...) clash with Qt's headers.
#include <X11/Xlib.h>

namespace platform {

namespace {

const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// Receives the events; deleted later, as the watch may end from inside its own slot.
class TrayHostEvents : public QObject {
    Q_OBJECT
  public:
    explicit TrayHostEvents(std::function<void()> appeared) : appeared_(std::move(appeared)) {}
    void Stop() { appeared_ = nullptr; }

  public slots:
    void Appeared() {
        if (appeared_) appeared_();
    }

  private:
    std::function<void()> appeared_;
};

// A tray manager announces itself with a MANAGER client message on the root window, whose
// structure events Qt's xcb plugin selects for its own tray icon.
class TrayManagerFilter : public QAbstractNativeEventFilter {
  public:
    TrayManagerFilter(Display* display, TrayHostEvents* events) : events_(events) {
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
        manager_ = XInternAtom(display, "MANAGER", False);
        selection_ = XInternAtom(display, selection.c_str(), False);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type == manager_ && client->data.data32[1] == selection_) {
            // After Qt's own handling of the message, which docks the icon.
            QMetaObject::invokeMethod(events_, &TrayHostEvents::Appeared, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    TrayHostEvents* events_;
    xcb_atom_t manager_ = 0;
    xcb_atom_t selection_ = 0;
};

class LinuxTrayHostWatch final : public TrayHostWatch {
  public:
    explicit LinuxTrayHostWatch(std::function<void()> appeared)
        : events_(new TrayHostEvents(std::move(appeared))) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            auto* watcher = new QDBusServiceWatcher(
                kStatusNotifierWatcher, bus, QDBusServiceWatcher::WatchForRegistration, events_);
            QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, events_,
                             &TrayHostEvents::Appeared, Qt::QueuedConnection);
        }
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->display()) {
            managerFilter_ = std::make_unique<TrayManagerFilter>(x11->display(), events_);
            qGuiApp->installNativeEventFilter(managerFilter_.get());
        }
    }

    ~LinuxTrayHostWatch() override {
        if (managerFilter_) qGuiApp->removeNativeEventFilter(managerFilter_.get());
        events_->Stop();
        events_->deleteLater();
    }

  private:
    TrayHostEvents* events_;
    std::unique_ptr<TrayManagerFilter> managerFilter_;
};

}  // namespace

bool TrayReportsOnlySingleClicks() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    return daemon && daemon->isServiceRegistered(kStatusNotifierWatcher);
}

std::unique_ptr<TrayHostWatch> WatchForTrayHosts(std::function<void()> appeared) {
    return std::make_unique<LinuxTrayHostWatch>(std::move(appeared));
}

}  // namespace platform

#include "TrayHost.moc"
