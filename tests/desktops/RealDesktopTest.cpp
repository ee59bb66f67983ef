// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "desktops/sessions/RealDesktop.h"
#include "support/QtPrinting.h"
#include "support/Wait.h"

namespace {

TEST_F(RealDesktop, Xfce) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeXfceSession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// At login the program may change the picture before xfdesktop has written anything:
// the names it then writes must be the ones xfdesktop reads once it runs.
TEST_F(RealDesktop, XfceStartedAfterTheChange) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeXfceSession()));
    ASSERT_EQ(session->StartDisplay(), "");
    const Change change{"before xfdesktop", &first, Shown::Centred, kTeal};
    Apply(change);
    ASSERT_EQ(session->StartDrawing(), "");
    ExpectShown(change);
}

TEST_F(RealDesktop, Cinnamon) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeCinnamonSession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

TEST_F(RealDesktop, Mate) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeMateSession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// The desktops that read GSettings get a change written in this process, as one write.
TEST_F(RealDesktop, CinnamonChangeIsOneWriteAndNoProcess) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeCinnamonSession()));
    ASSERT_EQ(session->Start(), "");
    ExpectOneWriteAndNoProcess({"tiled in purple", &second, Shown::Tiled, kPurple});
}

TEST_F(RealDesktop, MateChangeIsOneWriteAndNoProcess) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeMateSession()));
    ASSERT_EQ(session->Start(), "");
    ExpectOneWriteAndNoProcess({"tiled in purple", &second, Shown::Tiled, kPurple});
}

TEST_F(RealDesktop, Sway) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeSwaySession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// On a scaled output the bitmap is made for the output's physical pixels: at scale 2 sway
// shows it pixel for pixel. At 1.5 it shows it at three quarters (sway 1.7 draws
// backgrounds at scale 2 and shrinks them), so there only the bitmap's size is checked.
TEST_F(RealDesktop, SwayScaledOutputs) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeSwaySession()));
    ASSERT_EQ(session->Start(), "");
    ASSERT_EQ(session->Run("swaymsg", {"output", "*", "scale", "2"}), 0);
    ApplyAndExpect({"centred at scale 2", &first, Shown::Centred, kTeal});

    ASSERT_EQ(session->Run("swaymsg", {"output", "*", "mode", "1366x768", "scale", "1.5"}), 0);
    Apply({"centred at scale 1.5", &first, Shown::Centred, kTeal});
    EXPECT_EQ(QImage(bin + "/Wallpaper.bmp").size(), QSize(1366, 48));
}

// With a picture of its own on each monitor: two monitors of different sizes, neither at
// the origin, each showing its picture laid out for its own size. GNOME's kin span one
// bitmap over both, the colour filling the rest; bare X11 leaves the rest black.
struct TwoMonitorDesktop {
    const char* name;
    std::unique_ptr<DesktopSession> (*make)();
    Outside outside;
};

void PrintTo(const TwoMonitorDesktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

class RealDesktopOnTwoMonitors : public RealDesktop,
                                 public ::testing::WithParamInterface<TwoMonitorDesktop> {};

TEST_P(RealDesktopOnTwoMonitors, EachShowsItsOwnPicture) {
    ASSERT_NO_FATAL_FAILURE(Begin(GetParam().make()));
    session->SplitIntoTwoMonitors();
    ASSERT_EQ(session->Start(), "");
    ShowEveryChangeOnMonitors(GetParam().outside);
}

const TwoMonitorDesktop kTwoMonitorDesktops[] = {
    {"BareX11", MakeBareX11Session, Outside::Black},
    {"Xfce", MakeXfceSession, Outside::Unchecked},
    {"Cinnamon", MakeCinnamonSession, Outside::Colour},
    {"Mate", MakeMateSession, Outside::Colour},
    {"Sway", MakeSwaySession, Outside::Unchecked},
};

INSTANTIATE_TEST_SUITE_P(Desktops, RealDesktopOnTwoMonitors,
                         ::testing::ValuesIn(kTwoMonitorDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

// When a monitor is switched on, the running program lays the current picture out again:
// the new monitor shows the same picture, or with a picture for each monitor the next new
// one, the other monitor keeps its own, Wallpaper.bmp is written again within 2 s, and
// neither the settings file nor the index change. The pictures go in order from the
// index 0: the change at start shows the second picture, and the next new one is the
// first.
class ProgramOnAMonitorAdded
    : public RealDesktop,
      public ::testing::WithParamInterface<std::tuple<TwoMonitorDesktop, bool>> {};

TEST_P(ProgramOnAMonitorAdded, ShowsTheCurrentPictureOnIt) {
    const auto& [desktop, eachOwn] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(desktop.make()));
    session->StartWithTheRightMonitorAlone();
    ASSERT_EQ(session->Start(), "");
    ASSERT_NO_FATAL_FAILURE(StartProgram(eachOwn));
    const QRect right = DesktopSession::kRightMonitor;
    ASSERT_GE(ExpectPicturesOn({{right, &second}}, "at start", Shown::Centred, kTeal), 0);
    const QString settings = SettingsFileText();

    // The colour outside the monitors comes with the bitmap spanning them.
    const Outside outside =
        eachOwn || desktop.outside == Outside::Black ? desktop.outside : Outside::Unchecked;
    const QString bitmap = bin + "/Wallpaper.bmp";
    const QDateTime writtenAtStart = QFileInfo(bitmap).lastModified();
    ASSERT_EQ(session->AddLeftMonitor(), "");
    const QDateTime added = QDateTime::currentDateTime();
    // The screen is looked at once the program has laid the picture out again, as a
    // desktop that shows one picture on every monitor may show it there by itself.
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return QFileInfo(bitmap).lastModified() > writtenAtStart; },
                             std::chrono::seconds(10)));
    const qint64 writtenAfterMs = added.msecsTo(QFileInfo(bitmap).lastModified());
    std::printf("Wallpaper.bmp written %lld ms after the monitor was added\n", writtenAfterMs);
    EXPECT_LE(writtenAfterMs, 2000);
    EXPECT_EQ(QImage(bitmap).width(), right.width());
    EXPECT_GE(ExpectPicturesOn(
                  {{DesktopSession::kLeftMonitor, eachOwn ? &first : &second}, {right, &second}},
                  "monitor added", Shown::Centred, kTeal, outside),
              0);
    EXPECT_EQ(SettingsFileText(), settings);
    ASSERT_TRUE(QuitProgram());
    EXPECT_TRUE(SettingsFileText().contains("[LastNum]\r\nIndex=1\r\n"))
        << SettingsFileText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramOnAMonitorAdded,
                         ::testing::Combine(::testing::ValuesIn(kTwoMonitorDesktops),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "EachMonitorItsOwn" : "OnePicture");
                         });

// On the bare root window (Xorg's dummy driver, the program composing the screen), each
// kind of change, one after the other: a second output switched on, the primary moved to
// it, the output switched off again, the primary's resolution. After each the monitors
// show their pictures laid out for them within 2 s, Wallpaper.bmp is the primary's picture
// laid out for it, and the settings file is as it was.
class ProgramOnChangingScreens : public RealDesktop, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramOnChangingScreens, EachMonitorShowsItsPictureAfterEachChange) {
    const bool eachOwn = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(MakeBareX11Session()));
    session->StartWithTheRightMonitorAlone();
    ASSERT_EQ(session->Start(), "");
    auto& x = dynamic_cast<XDesktopSession&>(*session);
    const QRect left = DesktopSession::kLeftMonitor;
    const QRect right = DesktopSession::kRightMonitor;
    const QRect smaller(right.topLeft(), QSize(384, 288));
    ASSERT_EQ(x.AddOutputMode("DUMMY1", smaller.size()), "");
    ASSERT_NO_FATAL_FAILURE(StartProgram(eachOwn));
    ASSERT_GE(ExpectPicturesOn({{right, &second}}, "at start", Shown::Centred, kTeal), 0);
    const QString settings = SettingsFileText();

    const Picture* leftPicture = eachOwn ? &first : &second;
    const struct {
        const char* what;
        std::function<QString()> change;
        std::vector<MonitorPicture> monitors;
        const Picture* primary;  // Wallpaper.bmp's picture, centred: one monitor wide
        int primaryWidth;
        Outside outside;  // black, where the screen is wider than the monitors
    } steps[] = {
        {"output on",
         [&] { return x.AddLeftMonitor(); },
         {{left, leftPicture}, {right, &second}},
         &second,
         512,
         Outside::Black},
        {"primary moved",
         [&] {
             QString errors;
             return x.Run("xrandr", {"--output", "DUMMY0", "--primary"}, &errors) == 0 ? QString()
                                                                                       : errors;
         },
         {{left, leftPicture}, {right, &second}},
         leftPicture,
         512,
         Outside::Black},
        {"output off",
         [&] { return x.RemoveLeftMonitor(); },
         {{right, &second}},
         &second,
         512,
         Outside::Unchecked},
        {"resolution",
         [&] {
             QString errors;
             return x.Run("xrandr", {"--output", "DUMMY1", "--mode", "384x288"}, &errors) == 0
                        ? QString()
                        : errors;
         },
         {{smaller, &second}},
         &second,
         384,
         Outside::Unchecked},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(step.change(), "");
        const qint64 shownAfterMs =
            ExpectPicturesOn(step.monitors, step.what, Shown::Centred, kTeal, step.outside);
        EXPECT_GE(shownAfterMs, 0);
        EXPECT_LE(shownAfterMs, 2000);
        const QRgb topLeftQuadrant = step.primary->image.pixel(16, 12);
        EXPECT_TRUE(testsupport::WaitFor([&] {
            const QImage bitmap(bin + "/Wallpaper.bmp");
            return bitmap.width() == step.primaryWidth &&
                   bitmap.pixel(bitmap.width() / 2 - 16, 12) == topLeftQuadrant;
        }));
        EXPECT_EQ(SettingsFileText(), settings);
    }
    ASSERT_TRUE(QuitProgram());
    EXPECT_TRUE(SettingsFileText().contains("[LastNum]\r\nIndex=1\r\n"))
        << SettingsFileText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, ProgramOnChangingScreens, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "EachMonitorItsOwn" : "OnePicture");
                         });

}  // namespace
