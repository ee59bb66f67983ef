// SPDX-License-Identifier: GPL-3.0-or-later
// Two monitors on one display: the window's place and a picture per monitor.
#include "ProgramFixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>

namespace e2e {
namespace {

// A 3840 × 1200 display split into two RandR monitors: the left one lower down, the
// primary to its right, and a strip outside both at the right.
class ProgramOnTwoMonitors : public Program {
  protected:
    ProgramOnTwoMonitors() { screen_ = "3840x1200x24"; }
    void SetUp() override {
        Program::SetUp();
        for (const QStringList& monitor : {QStringList{"L", "1280/338x1024/270+0+176", "screen"},
                                           QStringList{"*R", "1920/508x1200/318+1280+0", "none"}}) {
            QProcess xrandr;
            xrandr.start("xrandr", QStringList{"--setmonitor"} + monitor);
            ASSERT_TRUE(xrandr.waitForFinished(10000));
            ASSERT_EQ(xrandr.exitCode(), 0) << xrandr.readAllStandardError().toStdString();
        }
    }
};

// The window saved on the left monitor comes back on the primary; the picture is laid
// out for the primary (1920 × 1200: a 4:3 picture at the right, full height, on green)
// and that bitmap is stretched to each monitor by itself.
TEST_F(ProgramOnTwoMonitors, WindowAndPictureFollowTheMonitors) {
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nstrecken=1\r\nbildoptionen=1\r\nverzeichnis=" +
                  pictures_.toUtf8() + "\r\nWidth=372\r\nHeight=504\r\nLeft=100\r\nTop=50");
    WriteAll(SettingsFile(), FileBytes(SettingsFile()) + "[Hintergrund]\r\nFarbe=65280\r\n\r\n");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    const struct {
        int x, y;
        const char* colour;
    } probes[] = {
        {1300, 600, "#00FF00"}, {2400, 600, "#FF0000"}, {3190, 1190, "#FF0000"},  // primary
        {100, 600, "#00FF00"},  {800, 600, "#FF0000"},  {1270, 1190, "#FF0000"},  // left
        {800, 100, "#000000"},  {3500, 600, "#000000"},                           // outside
    };
    EXPECT_TRUE(WaitFor([] { return RootPixel(2400, 600) == "#FF0000"; }));
    for (const auto& probe : probes) {
        EXPECT_EQ(RootPixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }
    const QString geometry =
        Output("xdotool", {"search", "--name", kWindowTitle, "getwindowgeometry"});
    EXPECT_TRUE(geometry.contains("Position: 1280,50 ")) << geometry.toStdString();
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("Left=1280\r\nTop=50\r\n"));
}

// With a picture for each monitor, the left monitor shows the first of the pick and the
// primary the next, each laid out for its own size (a 4:3 picture kept in shape at the
// right, on green), composed at each monitor's rectangle; the primary's bitmap stays
// Wallpaper.bmp and the other has a file named after its connector (Xvfb's one output).
TEST_F(ProgramOnTwoMonitors, EachMonitorShowsAPictureOfItsOwnLaidOutForItsSize) {
    PngPicture(pictures_ + "a-red.png", QColor(255, 0, 0));
    PngPicture(pictures_ + "b-blue.png", QColor(0, 0, 255));
    WriteSettings(
        "Optionen=1\r\nstrecken=1\r\nbildoptionen=1\r\nSequentiell=1\r\n"
        "Sortieren=1\r\nverzeichnis=" +
        pictures_.toUtf8() + "\r\nEigenesBildJeBildschirm=1");
    WriteAll(SettingsFile(), FileBytes(SettingsFile()) + "[Hintergrund]\r\nFarbe=65280\r\n\r\n");
    StartProgram();
    // Sequential from index 0 of the sorted list: b-blue on the left, then a-red.
    const struct {
        int x, y;
        const char* colour;
    } probes[] = {
        {1300, 600, "#00FF00"}, {2400, 600, "#FF0000"},  {3190, 1190, "#FF0000"},  // primary
        {100, 600, "#0000FF"},  {1270, 1130, "#0000FF"}, {640, 1190, "#00FF00"},   // left
        {800, 100, "#000000"},  {3500, 600, "#000000"},                            // outside
    };
    EXPECT_TRUE(WaitFor([] { return RootPixel(100, 600) == "#0000FF"; }));
    for (const auto& probe : probes) {
        EXPECT_EQ(RootPixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }
    EXPECT_EQ(QImage(bin_ + "Wallpaper.bmp").size(), QSize(1920, 1200));
    EXPECT_EQ(QImage(bin_ + "Wallpaper.screen.bmp").size(), QSize(1280, 1024));
    EXPECT_EQ(EndProgram(), 0);
    EXPECT_TRUE(FileBytes(SettingsFile()).contains("\r\nEigenesBildJeBildschirm=1\r\n"));
}

// At a fractional scale Qt's logical size of the primary (1097 × 686 at 1.75) rounds back
// to 1920 × 1201; the bitmap is laid out for the monitor's physical pixels all the same,
// and the window is still kept on the primary.
TEST_F(ProgramOnTwoMonitors, FractionalScaleChangesNoPhysicalSize) {
    environment_.insert("QT_SCALE_FACTOR", "1.75");
    PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nstrecken=1\r\nbildoptionen=2\r\nverzeichnis=" +
                  pictures_.toUtf8() + "\r\nLeft=100\r\nTop=50");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    ASSERT_TRUE(WaitFor([this] { return QFile::exists(bin_ + "Wallpaper.bmp"); }));
    EXPECT_EQ(QImage(bin_ + "Wallpaper.bmp").size(), QSize(1920, 1200));
    const QString geometry =
        Output("xdotool", {"search", "--name", kWindowTitle, "getwindowgeometry"});
    EXPECT_TRUE(geometry.contains("Position: 1280,")) << geometry.toStdString();
    EXPECT_EQ(EndProgram(), 0);
}

}  // namespace
}  // namespace e2e
