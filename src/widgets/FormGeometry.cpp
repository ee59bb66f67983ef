#include "widgets/FormGeometry.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Screen.h"
#include "scan/FileAccess.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"

namespace {

constexpr int kMargin = 32;

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");

// The platform layer reports physical pixels; widget geometry is in device-independent
// pixels, in which Qt keeps each screen's top-left corner where it is.
QRect PrimaryScreenInWindowPixels() {
    const platform::ScreenArea physical = platform::PrimaryScreenArea();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    return QRect(physical.left, physical.top, static_cast<int>(std::lround(physical.width / ratio)),
                 static_cast<int>(std::lround(physical.height / ratio)));
}

// A frame-inclusive size stored by one run would make a window that is restored before
// it is shown (its frame still unknown) grow by the frame at every start.
void SetWidth(QWidget* w, int width) {
    w->resize(width, w->height());
}
void SetHeight(QWidget* w, int height) {
    w->resize(w->width(), height);
}
void SetLeft(QWidget* w, int left) {
    w->move(left, w->y());
}
void SetTop(QWidget* w, int top) {
    w->move(w->x(), top);
}

}  // namespace

void StoreFormGeometry(const QWidget* window, IniDocument& doc, const QString& name) {
    doc.WriteInteger(name, kWidth, window->width());
    doc.WriteInteger(name, kHeight, window->height());
    doc.WriteInteger(name, kLeft, window->x());
    doc.WriteInteger(name, kTop, window->y());
}

void SaveFormGeometry(const QWidget* window, const QString& settingsFile, const QString& name) {
    if (window == nullptr) return;
    // A failure here shows up when the file is written.
    CreateFolders(QFileInfo(settingsFile).absolutePath());
    IniDocument doc(settingsFile);
    std::exception_ptr writeError;
    try {
        StoreFormGeometry(window, doc, name);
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
    const QRect screen = PrimaryScreenInWindowPixels();

    SetWidth(window, doc.ReadInteger(name, kWidth, window->width()));
    SetWidth(window, std::min(screen.width() - kMargin, window->width()));
    SetWidth(window, std::max(window->width(), kMargin));

    SetHeight(window, doc.ReadInteger(name, kHeight, window->height()));
    SetHeight(window, std::max(window->height(), kMargin));
    SetHeight(window, std::min(screen.height() - kMargin, window->height()));

    SetLeft(window, doc.ReadInteger(name, kLeft, window->x()));
    SetLeft(window, std::max(window->x(), screen.left()));
    SetLeft(window, std::min(window->x(), screen.left() + screen.width() - kMargin));

    SetTop(window, doc.ReadInteger(name, kTop, window->y()));
    SetTop(window, std::max(window->y(), screen.top()));
    SetTop(window, std::min(window->y(), screen.top() + screen.height() - kMargin));
}

void LoadFormGeometry(QWidget* window) {
    if (window == nullptr) return;
    LoadFormGeometry(window, AppPaths().SettingsFile, window->objectName());
}
