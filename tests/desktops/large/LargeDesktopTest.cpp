// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "desktops/sessions/RealDesktop.h"
#include "support/QtPrinting.h"

namespace {

// KDE Plasma gives each screen's desktop its monitor's picture; GNOME spans one bitmap over
// both. On Wayland the program learns the monitors from its own Qt screens.
struct LargeDesktop {
    const char* name;
    std::unique_ptr<DesktopSession> (*make)();
};

void PrintTo(const LargeDesktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

const LargeDesktop kLargeDesktops[] = {
    {"Kde", MakeKdeSession},
    {"Gnome", MakeGnomeSession},
    {"GnomeOnWayland", MakeGnomeWaylandSession},
};

class LargeDesktopTest : public RealDesktop, public ::testing::WithParamInterface<LargeDesktop> {};

TEST_P(LargeDesktopTest, ShowsEveryChange) {
    ASSERT_NO_FATAL_FAILURE(Begin(GetParam().make()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// Each monitor shows its own picture, laid out for it.
TEST_P(LargeDesktopTest, OnTwoMonitorsEachShowsItsOwnPicture) {
    ASSERT_NO_FATAL_FAILURE(Begin(GetParam().make()));
    session->SplitIntoTwoMonitors();
    ASSERT_EQ(session->Start(), "");
    ShowEveryChangeOnMonitors(Outside::Unchecked);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LargeDesktopTest, ::testing::ValuesIn(kLargeDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealDesktop, GnomeChangeIsOneWriteAndNoProcess) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeGnomeSession()));
    ASSERT_EQ(session->Start(), "");
    ExpectOneWriteAndNoProcess({"centred in purple", &second, Shown::Centred, kPurple});
}

}  // namespace
