// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "desktops/sessions/RealDesktop.h"
#include "support/QtPrinting.h"

namespace {

TEST_F(RealDesktop, Kde) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeKdeSession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// Each screen's desktop gets its monitor's picture, laid out for that monitor.
TEST_F(RealDesktop, KdeOnTwoMonitors) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeKdeSession()));
    session->SplitIntoTwoMonitors();
    ASSERT_EQ(session->Start(), "");
    ShowEveryChangeOnMonitors(Outside::Unchecked);
}

TEST_F(RealDesktop, Gnome) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeGnomeSession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// One bitmap spans both monitors.
TEST_F(RealDesktop, GnomeOnTwoMonitors) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeGnomeSession()));
    session->SplitIntoTwoMonitors();
    ASSERT_EQ(session->Start(), "");
    ShowEveryChangeOnMonitors(Outside::Unchecked);
}

// GNOME's default session: the program is a Wayland client, its screen the one Qt shows it.
TEST_F(RealDesktop, GnomeOnWayland) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeGnomeWaylandSession()));
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

// The same on Wayland, where the program learns the monitors from its own screens.
TEST_F(RealDesktop, GnomeOnWaylandOnTwoMonitors) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeGnomeWaylandSession()));
    session->SplitIntoTwoMonitors();
    ASSERT_EQ(session->Start(), "");
    ShowEveryChangeOnMonitors(Outside::Unchecked);
}

TEST_F(RealDesktop, GnomeChangeIsOneWriteAndNoProcess) {
    ASSERT_NO_FATAL_FAILURE(Begin(MakeGnomeSession()));
    ASSERT_EQ(session->Start(), "");
    ExpectOneWriteAndNoProcess({"centred in purple", &second, Shown::Centred, kPurple});
}

}  // namespace
