// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Screen.h"
#include "platform/linux/DesktopBackends.h"
#include "platform/linux/X11Monitors.h"

// Xlib defines macros (None, Status, Bool) that clash with Qt: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::detail {
namespace {

[[noreturn]] void Fail(const QString& reason) {
    throw std::runtime_error(QCoreApplication::translate(
                                 "Desktop", "Das Hintergrundbild konnte nicht gesetzt werden: %1")
                                 .arg(reason)
                                 .toStdString());
}

Pixmap PixmapProperty(Display* display, Window root, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(display, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == XA_PIXMAP && format == 32 && count == 1) {
        pixmap = *reinterpret_cast<Pixmap*>(data);
    }
    if (data) XFree(data);
    return pixmap;
}

Pixmap UploadPixmap(Display* display, Window root, const QImage& screenImage) {
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    const Visual* visual = DefaultVisual(display, screen);
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
        Fail(QCoreApplication::translate(
                 "Desktop", "die X-Anzeige hat eine nicht unterstützte Farbtiefe (%1 Bit).")
                 .arg(depth));
    }
    XImage image{};
    image.width = screenImage.width();
    image.height = screenImage.height();
    image.format = ZPixmap;
    image.data = const_cast<char*>(reinterpret_cast<const char*>(screenImage.constBits()));
    image.byte_order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = int(screenImage.bytesPerLine());
    image.bits_per_pixel = 32;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    if (!XInitImage(&image))
        Fail(QCoreApplication::translate("Desktop", "das Bild passt nicht zur X-Anzeige."));

    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(image.width),
                                        unsigned(image.height), unsigned(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, &image, 0, 0, 0, 0, unsigned(image.width),
              unsigned(image.height));
    XFreeGC(display, gc);
    return pixmap;
}

std::vector<QRect> MonitorAreas(Display* display) {
    std::vector<QRect> areas;
    for (const X11Monitor& monitor : X11Monitors(display)) areas.push_back(monitor.area);
    return areas;
}

// Like the classic root-window setters, the connection's resources outlive it, so the
// picture stays after the program ends; the setter of the next change frees them (the
// pixmap named by both properties, as they agree on it). Errors while the previous
// pixmap's owner is killed (it may be gone already) are harmless; the connection ignores
// them.
// `compose` makes the whole screen's picture from its size and the monitors.
void ShowOnRootWindow(const X11Connection& connection,
                      const std::function<QImage(const QSize&, Display*)>& compose,
                      const std::function<void()>& waitForFile) {
    Display* display = connection.get();
    if (!display)
        Fail(QCoreApplication::translate("Desktop",
                                         "die X-Anzeige lässt sich nicht öffnen (DISPLAY)."));
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const QSize size(DisplayWidth(display, screen), DisplayHeight(display, screen));

    const Pixmap pixmap = UploadPixmap(display, root, compose(size, display));
    // Should the file fail, the connection closes as usual and takes the pixmap with it.
    waitForFile();
    XSetCloseDownMode(display, RetainPermanent);

    char* names[] = {const_cast<char*>("_XROOTPMAP_ID"), const_cast<char*>("ESETROOT_PMAP_ID")};
    Atom atoms[2] = {None, None};
    XInternAtoms(display, names, 2, False, atoms);  // one round trip for both
    const auto [rootPixmapAtom, setrootAtom] = atoms;
    const Pixmap previous = PixmapProperty(display, root, rootPixmapAtom);
    const bool previousIsRetained =
        previous != None && previous == PixmapProperty(display, root, setrootAtom);

    for (const Atom atom : {rootPixmapAtom, setrootAtom}) {
        XChangeProperty(display, root, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    if (previousIsRetained && previous != pixmap) XKillClient(display, previous);
    XSync(display, False);
}

// Each change has a connection of its own, as the next change frees its resources by
// ending it; the screen's size is asked over the one that shows the change.
class X11Desktop : public BufferedDesktop {
  public:
    ScreenSize ScreenSizeForChange() override {
        change_ = std::make_unique<X11Connection>();
        const ScreenArea area = PrimaryScreenArea(change_->get());
        return {area.width, area.height};
    }

    void ShowRenderedWallpaper(const std::filesystem::path&, const BitmapPixels& pixels,
                               const std::function<void()>& waitForFile) override {
        ShowOnEveryMonitor(ImageOf(pixels), CurrentPlacement(), waitForFile);
    }

    std::vector<Monitor> MonitorsForChange() override {
        change_ = std::make_unique<X11Connection>();
        if (!change_->get()) return {};
        return X11MonitorsForChange(change_->get());
    }

    // Each bitmap at its monitor's rectangle as the change saw it.
    void ShowMonitorWallpapers(const std::vector<MonitorBitmap>& bitmaps,
                               const std::function<void()>& waitForFiles) override {
        const std::vector<MonitorImage> monitors = MonitorImages(bitmaps);
        const Placement placement = CurrentPlacement();
        const QColor bare = BareColour();
        ShowOnRootWindow(
            *ChangeConnection(),
            [&](const QSize& size, Display*) {
                return ComposeMonitors(monitors, QRect(QPoint(0, 0), size), placement, bare,
                                       Qt::black);
            },
            waitForFiles);
    }

  protected:
    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        const QImage bitmap = ReadBitmapFile(bitmapFile);
        if (bitmap.isNull())
            Fail(QCoreApplication::translate("Desktop", "\"%1\" lässt sich nicht lesen.")
                     .arg(PathText(bitmapFile)));
        ShowOnEveryMonitor(bitmap, placement, [] {});
    }

  private:
    void ShowOnEveryMonitor(const QImage& bitmap, Placement placement,
                            const std::function<void()>& waitForFile) {
        const QColor bare = BareColour();
        ShowOnRootWindow(
            *ChangeConnection(),
            [&](const QSize& size, Display* display) {
                return ComposeScreen(bitmap, size, MonitorAreas(display), placement, bare);
            },
            waitForFile);
    }

    // The connection the screen's size was asked over, else a new one; either way this
    // change's only.
    std::unique_ptr<X11Connection> ChangeConnection() {
        return change_ ? std::move(change_) : std::make_unique<X11Connection>();
    }

    std::unique_ptr<X11Connection> change_;  // from ScreenSizeForChange until the show
};

}  // namespace

std::unique_ptr<Desktop> CreateX11Desktop() {
    return std::make_unique<X11Desktop>();
}

}  // namespace platform::detail
