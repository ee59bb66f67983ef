#include "widgets/FormGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Screen.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"

namespace {

constexpr int kMargin = 32;

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");

// The platform layer reports physical pixels; widget geometry is in
// device-independent pixels.
QSize PrimaryScreenInWindowPixels() {
    const platform::ScreenSize physical = platform::PrimaryScreenSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    return QSize(static_cast<int>(std::lround(physical.width / ratio)),
                 static_cast<int>(std::lround(physical.height / ratio)));
}

// The window's outer size includes the frame that the window manager adds; until the
// window is shown the frame is unknown and counts as zero.
int OuterWidth(const QWidget* w) {
    return w->frameGeometry().width();
}
int OuterHeight(const QWidget* w) {
    return w->frameGeometry().height();
}

void SetOuterWidth(QWidget* w, int width) {
    w->resize(width - (OuterWidth(w) - w->width()), w->height());
}

void SetOuterHeight(QWidget* w, int height) {
    w->resize(w->width(), height - (OuterHeight(w) - w->height()));
}

void SetLeft(QWidget* w, int left) {
    w->move(left, w->y());
}
void SetTop(QWidget* w, int top) {
    w->move(w->x(), top);
}

}  // namespace

void SaveFormGeometry(const QWidget* window, const QString& settingsFile, const QString& name) {
    if (window == nullptr) return;
    // A failure here shows up when the file is written.
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    IniDocument doc(settingsFile);
    std::exception_ptr writeError;
    try {
        doc.WriteInteger(name, kWidth, OuterWidth(window));
        doc.WriteInteger(name, kHeight, OuterHeight(window));
        doc.WriteInteger(name, kLeft, window->x());
        doc.WriteInteger(name, kTop, window->y());
    } catch (...) {
        writeError = std::current_exception();
    }
    doc.UpdateFile();
    if (writeError) std::rethrow_exception(writeError);
}

void SaveFormGeometry(const QWidget* window) {
    if (window == nullptr) return;
    SaveFormGeometry(window, AppPaths().SettingsFile, window->objectName());
}

void LoadFormGeometry(QWidget* window, const QString& settingsFile, const QString& name) {
    if (window == nullptr) return;
    const IniDocument doc(settingsFile);
    const QSize screen = PrimaryScreenInWindowPixels();

    SetOuterWidth(window, doc.ReadInteger(name, kWidth, OuterWidth(window)));
    SetOuterWidth(window, std::min(screen.width() - kMargin, OuterWidth(window)));
    SetOuterWidth(window, std::max(OuterWidth(window), kMargin));

    SetOuterHeight(window, doc.ReadInteger(name, kHeight, OuterHeight(window)));
    SetOuterHeight(window, std::max(OuterHeight(window), kMargin));
    SetOuterHeight(window, std::min(screen.height() - kMargin, OuterHeight(window)));

    SetLeft(window, doc.ReadInteger(name, kLeft, window->x()));
    SetLeft(window, std::max(window->x(), 0));
    SetLeft(window, std::min(window->x(), screen.width() - kMargin));

    SetTop(window, doc.ReadInteger(name, kTop, window->y()));
    SetTop(window, std::max(window->y(), 0));
    SetTop(window, std::min(window->y(), screen.height() - kMargin));
}

void LoadFormGeometry(QWidget* window) {
    if (window == nullptr) return;
    LoadFormGeometry(window, AppPaths().SettingsFile, window->objectName());
}
