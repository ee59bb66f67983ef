// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <vector>

#include "PlatformTestSupport.h"
#include "SplitDisplay.h"
#include "platform/Desktop.h"

// Xlib's macros clash with Qt's names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int trappedErrors = 0;
int TrapError(Display*, XErrorEvent*) {
    ++trappedErrors;
    return 0;
}

// The test's own view of the display: reads the root window and its properties.
class Observer {
  public:
    Observer() : display_(XOpenDisplay(nullptr)) {}
    ~Observer() {
        if (display_) XCloseDisplay(display_);
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    QRgb RootPixel(int x, int y) const {
        XImage* image = XGetImage(display_, root(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return qRgb(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF));
    }

    Pixmap PixmapProperty(const char* name) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Pixmap pixmap = None;
        if (XGetWindowProperty(display_, root(), XInternAtom(display_, name, False), 0, 1, False,
                               XA_PIXMAP, &type, &format, &count, &remaining, &data) == Success &&
            type == XA_PIXMAP && count == 1) {
            pixmap = *reinterpret_cast<Pixmap*>(data);
        }
        if (data) XFree(data);
        return pixmap;
    }

    // Whether the pixmap still exists on the server, and its size.
    bool PixmapAlive(Pixmap pixmap, QSize* size = nullptr) const {
        XSync(display_, False);
        trappedErrors = 0;
        const XErrorHandler previous = XSetErrorHandler(TrapError);
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        const Status status =
            XGetGeometry(display_, pixmap, &root, &x, &y, &width, &height, &border, &depth);
        XSync(display_, False);
        XSetErrorHandler(previous);
        if (size) *size = QSize(int(width), int(height));
        return status != 0 && trappedErrors == 0;
    }

  private:
    Display* display_;
};

class X11DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString display = PrivateXDisplay();
        if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
        displayScope.emplace(display);
        observer = std::make_unique<Observer>();
        ASSERT_TRUE(observer->display());
        ASSERT_TRUE(temp.isValid());
        bitmap = temp.path() + "/Wallpaper.bmp";
        ASSERT_TRUE(QuadrantBitmap(64, 48).save(bitmap, "bmp"));
    }

    void Show(const char* style, const char* tile) {
        desktop->WriteWallpaperStyle(style);
        desktop->WriteTileWallpaper(tile);
        desktop->ShowWallpaper(FsPath(bitmap));
    }

    std::optional<ScopedDisplay> displayScope;
    std::unique_ptr<platform::Desktop> desktop = platform::CreateDesktop("x11");
    std::unique_ptr<Observer> observer;
    QTemporaryDir temp;
    QString bitmap;
};

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

struct Probe {
    int x, y;
    QRgb colour;
};

struct PlacementCase {
    const char* name;
    const char* style;
    const char* tile;
    std::vector<Probe> probes;  // on the 320 × 240 root window
};

// The 64 × 48 bitmap: centred it spans (128, 96) to (192, 144).
const PlacementCase kPlacements[] = {
    {"Centred",
     "0",
     "0",
     {{0, 0, kBlack},
      {127, 100, kBlack},
      {129, 97, kRed},
      {190, 97, kGreen},
      {129, 142, kBlue},
      {190, 142, kWhite},
      {192, 142, kBlack},
      {319, 239, kBlack}}},
    {"Stretched",
     "2",
     "0",
     {{2, 2, kRed}, {317, 2, kGreen}, {2, 237, kBlue}, {317, 237, kWhite}, {100, 100, kRed}}},
    {"Tiled",
     "0",
     "1",
     {{1, 1, kRed},
      {65, 1, kRed},
      {63, 47, kWhite},
      {64 * 4 + 40, 48 * 3 + 30, kWhite},
      {290, 200, kGreen},
      {260, 200, kRed}}},
    {"TiledWinsOverStretched",
     "2",
     "1",
     {{65, 1, kRed}, {63, 47, kWhite}, {290, 200, kGreen}, {260, 200, kRed}}},
};

TEST_F(X11DesktopTest, RootWindowShowsTheBitmapByTheValues) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        Show(c.style, c.tile);
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(observer->RootPixel(probe.x, probe.y), probe.colour)
                << probe.x << "," << probe.y;
        }
        // Both properties name the same screen-sized pixmap, alive after the setter's
        // connection is gone.
        const Pixmap pixmap = observer->PixmapProperty("_XROOTPMAP_ID");
        EXPECT_NE(pixmap, Pixmap(None));
        EXPECT_EQ(observer->PixmapProperty("ESETROOT_PMAP_ID"), pixmap);
        QSize size;
        EXPECT_TRUE(observer->PixmapAlive(pixmap, &size));
        EXPECT_EQ(size, QSize(320, 240));
    }
}

// Around a centred bitmap the monitor shows the desktop's colour, as the band beside the
// picture does; without a colour written it stays black.
TEST_F(X11DesktopTest, CentredBitmapStandsOnTheColour) {
    const QRgb teal = qRgb(0, 0x80, 0x80);
    desktop->WriteBackgroundColour(0x008080);
    Show("0", "0");
    for (const Probe& probe : {Probe{0, 0, teal}, Probe{127, 100, teal}, Probe{129, 97, kRed},
                               Probe{190, 142, kWhite}, Probe{319, 239, teal}}) {
        EXPECT_EQ(observer->RootPixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }
}

// The pixels handed over with the file are drawn without reading the file again, and
// only once the file is saved; a file that fails leaves the root window, its properties
// and its pixmap as they were.
TEST_F(X11DesktopTest, DrawsThePixelsHandedOverOnceTheFileIsSaved) {
    QImage black(64, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(bitmap, "bmp"));
    Show("2", "0");  // a black root, whatever an earlier test left on the shared display
    const QImage quadrants = QuadrantBitmap(320, 240);
    const platform::BitmapPixels pixels{
        quadrants.width(), quadrants.height(), quadrants.bytesPerLine(),
        reinterpret_cast<const std::uint32_t*>(quadrants.constBits())};
    desktop->WriteWallpaperStyle("0");
    desktop->WriteTileWallpaper("0");

    bool waited = false;
    desktop->ShowRenderedWallpaper(FsPath(bitmap), pixels, [&] {
        EXPECT_NE(observer->RootPixel(2, 2), kRed);  // nothing shown before the file
        waited = true;
    });
    EXPECT_TRUE(waited);
    EXPECT_EQ(observer->RootPixel(2, 2), kRed);
    EXPECT_EQ(observer->RootPixel(317, 237), kWhite);

    const Pixmap shown = observer->PixmapProperty("_XROOTPMAP_ID");
    QImage white(320, 240, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_THROW(
        desktop->ShowRenderedWallpaper(FsPath(bitmap),
                                       {white.width(), white.height(), white.bytesPerLine(),
                                        reinterpret_cast<const std::uint32_t*>(white.constBits())},
                                       [] { throw std::runtime_error("disk full"); }),
        std::runtime_error);
    EXPECT_EQ(observer->RootPixel(2, 2), kRed);
    EXPECT_EQ(observer->PixmapProperty("_XROOTPMAP_ID"), shown);
    EXPECT_EQ(observer->PixmapProperty("ESETROOT_PMAP_ID"), shown);
    EXPECT_TRUE(observer->PixmapAlive(shown));
}

// Where a monitor shows which part of the 64 × 48 quadrant bitmap.
// `bare` is the colour around a centred bitmap.
using MonitorProbes = std::vector<Probe> (*)(const QRect& monitor, QRgb bare);

std::vector<Probe> CentredProbes(const QRect& m, QRgb bare) {
    const QPoint c = m.topLeft() + QPoint((m.width() - 64) / 2, (m.height() - 48) / 2);
    return {{c.x() + 1, c.y() + 1, kRed},      {c.x() + 62, c.y() + 1, kGreen},
            {c.x() + 1, c.y() + 46, kBlue},    {c.x() + 62, c.y() + 46, kWhite},
            {c.x() - 1, c.y() + 20, bare},     {c.x() + 64, c.y() + 20, bare},
            {c.x() + 20, c.y() - 1, bare},     {c.x() + 20, c.y() + 48, bare},
            {m.left() + 1, m.top() + 1, bare}, {m.right() - 1, m.bottom() - 1, bare}};
}

std::vector<Probe> StretchedProbes(const QRect& m, QRgb) {
    const int quarterX = m.width() / 4, quarterY = m.height() / 4;
    return {{m.left() + 2, m.top() + 2, kRed},
            {m.right() - 2, m.top() + 2, kGreen},
            {m.left() + 2, m.bottom() - 2, kBlue},
            {m.right() - 2, m.bottom() - 2, kWhite},
            {m.left() + quarterX, m.top() + quarterY, kRed},
            {m.right() - quarterX, m.top() + quarterY, kGreen},
            {m.left() + quarterX, m.bottom() - quarterY, kBlue},
            {m.right() - quarterX, m.bottom() - quarterY, kWhite}};
}

std::vector<Probe> TiledProbes(const QRect& m, QRgb) {
    const QPoint t = m.topLeft();
    return {{t.x(), t.y(), kRed},
            {t.x() + 62, t.y() + 46, kWhite},
            {t.x() + 64 + 1, t.y() + 48 + 1, kRed},
            {t.x() + 64 + 33, t.y() + 1, kGreen},
            {t.x() + 64 * 3 + 1, t.y() + 48 * 2 + 30, kBlue}};
}

const struct {
    const char* name;
    const char* style;
    const char* tile;
    MonitorProbes probes;
} kMonitorPlacements[] = {
    {"Centred", "0", "0", CentredProbes},
    {"Stretched", "2", "0", StretchedProbes},
    {"Tiled", "0", "1", TiledProbes},
};

class X11MonitorsTest : public X11DesktopTest {
  protected:
    // The observer goes before the display it watches: a lost X connection ends the process.
    void Split(const std::vector<Monitor>& monitors) {
        observer.reset();
        split.reset();
        split = std::make_unique<SplitDisplay>(monitors);
        ASSERT_TRUE(split->started());
        observer = std::make_unique<Observer>();
        ASSERT_TRUE(observer->display());
    }
    void TearDown() override { observer.reset(); }

    void ExpectShownOnEachMonitor(const std::vector<Monitor>& monitors,
                                  const std::vector<QPoint>& outside, QRgb bare = kBlack) {
        for (const auto& placement : kMonitorPlacements) {
            SCOPED_TRACE(placement.name);
            Show(placement.style, placement.tile);
            for (const Monitor& monitor : monitors) {
                SCOPED_TRACE(monitor.name);
                for (const Probe& probe : placement.probes(monitor.area, bare)) {
                    EXPECT_EQ(observer->RootPixel(probe.x, probe.y), probe.colour)
                        << probe.x << "," << probe.y;
                }
            }
            for (const QPoint& point : outside) {
                EXPECT_EQ(observer->RootPixel(point.x(), point.y()), kBlack)
                    << point.x() << "," << point.y();
            }
        }
        QSize size;
        EXPECT_TRUE(observer->PixmapAlive(observer->PixmapProperty("_XROOTPMAP_ID"), &size));
        EXPECT_EQ(size, QSize(3840, 1200));
    }

    std::unique_ptr<SplitDisplay> split;
};

TEST_F(X11MonitorsTest, EachMonitorShowsTheBitmapByItself) {
    for (const MonitorLayout& layout : kMonitorLayouts) {
        SCOPED_TRACE(layout.name);
        Split(layout.monitors);
        ExpectShownOnEachMonitor(layout.monitors, layout.outside);
    }
}

// Like the other desktops, the bare root window paints the program's background colour
// around a centred bitmap once it is written; outside every monitor it stays black.
TEST_F(X11MonitorsTest, BareAreaTakesTheBackgroundColourOnceWritten) {
    const MonitorLayout& three = kMonitorLayouts[1];
    Split(three.monitors);
    desktop->WriteBackgroundColour(0x336699);
    ExpectShownOnEachMonitor(three.monitors, three.outside, qRgb(0x33, 0x66, 0x99));
}

// Monitors added, removed or moved since the last change count at the next one.
TEST_F(X11MonitorsTest, MonitorsAreReadAgainAtEachChange) {
    const MonitorLayout& two = kMonitorLayouts[0];
    Split(two.monitors);
    Show("2", "0");

    split->Remove("R");
    const Monitor moved{"N", QRect(2000, 300, 1600, 900), true};
    split->Add(moved);
    ExpectShownOnEachMonitor({two.monitors[0], moved},
                             {{1500, 100}, {2500, 100}, {3700, 600}, {1290, 1199}});
}

// Another setter's pixmap, kept after its exit the way root-window setters keep theirs.
Pixmap SetForeignRetainedPixmap() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return None;
    XSetCloseDownMode(display, RetainPermanent);
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, 8, 8, unsigned(DefaultDepth(display, 0)));
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XCloseDisplay(display);
    return pixmap;
}

// Each change frees the pixmap of the change before (checked at once: the server hands
// a freed client's identifiers out again), so a month of changes holds one pixmap.
TEST_F(X11DesktopTest, EachChangeFreesThePreviousPixmap) {
    Pixmap previous = SetForeignRetainedPixmap();
    ASSERT_TRUE(observer->PixmapAlive(previous));
    for (int change = 0; change < 20; ++change) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(QuadrantBitmap(64 + change, 48).save(bitmap, "bmp"));
        Show("2", "0");
        const Pixmap current = observer->PixmapProperty("_XROOTPMAP_ID");
        EXPECT_NE(current, previous);
        EXPECT_FALSE(observer->PixmapAlive(previous));
        EXPECT_TRUE(observer->PixmapAlive(current));
        previous = current;
    }
    EXPECT_EQ(observer->RootPixel(317, 237), kWhite);
}

// A pixmap named only by _XROOTPMAP_ID may belong to a running program: it is not ours
// to free.
TEST_F(X11DesktopTest, PixmapOfARunningProgramIsLeftAlone) {
    Display* program = XOpenDisplay(nullptr);
    ASSERT_TRUE(program);
    const Window root = DefaultRootWindow(program);
    const Pixmap pixmap = XCreatePixmap(program, root, 8, 8, unsigned(DefaultDepth(program, 0)));
    XChangeProperty(program, root, XInternAtom(program, "_XROOTPMAP_ID", False), XA_PIXMAP, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XSync(program, False);

    Show("0", "0");

    const bool alive = observer->PixmapAlive(pixmap);
    EXPECT_TRUE(alive);
    if (alive) XCloseDisplay(program);  // a killed connection would end the process here
}

}  // namespace
