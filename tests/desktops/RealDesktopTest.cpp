// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "desktops/sessions/RealDesktop.h"
#include "support/QtPrinting.h"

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

}  // namespace
