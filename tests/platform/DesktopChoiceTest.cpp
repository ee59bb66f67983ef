// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>

#include "platform/Desktop.h"

namespace {

struct ChoiceCase {
    platform::DesktopEnvironment environment;
    const char* expected;  // nullptr: no usable desktop, an error
};

TEST(DesktopChoice, FollowsOverrideThenSessionThenSwayThenDisplay) {
    const ChoiceCase cases[] = {
        {{"", "ubuntu:GNOME", "", ":0"}, "gnome"},
        {{"", "Budgie:GNOME", "", ":0"}, "gnome"},
        {{"", "Unity", "", ":0"}, "gnome"},
        {{"", "Pantheon", "", ""}, "gnome"},
        {{"", "X-Cinnamon", "", ":0"}, "cinnamon"},
        {{"", "MATE", "", ":0"}, "mate"},
        {{"", "KDE", "", ":0"}, "kde"},
        {{"", "XFCE", "", ":0"}, "xfce"},
        {{"", "sway", "/run/user/1/sway-ipc.sock", ""}, "sway"},
        {{"", "", "/run/user/1/sway-ipc.sock", ""}, "sway"},
        {{"", "LXQt", "", ":0"}, "x11"},
        {{"", "", "", ":1"}, "x11"},
        {{"KDE", "GNOME", "", ":0"}, "kde"},
        {{"x11", "GNOME", "", ":0"}, "x11"},
        {{"sway", "", "", ""}, "sway"},
        {{"", "", "", ""}, nullptr},
        {{"", "LXQt", "", ""}, nullptr},
        {{"windows", "GNOME", "", ":0"}, nullptr},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.environment.overrideName + "|" + c.environment.currentDesktop + "|" +
                     c.environment.swaySocket + "|" + c.environment.display);
        if (c.expected) {
            EXPECT_EQ(platform::ChooseDesktopName(c.environment), c.expected);
        } else {
            EXPECT_THROW(platform::ChooseDesktopName(c.environment), std::runtime_error);
        }
    }
}

TEST(DesktopChoice, ErrorsSayWhatIsMissing) {
    try {
        platform::ChooseDesktopName({"windows", "", "", ""});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("windows")) << error.what();
    }
    try {
        platform::ChooseDesktopName({"", "", "", ""});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("MOTIVKARUSSELL_DESKTOP"))
            << error.what();
    }
    EXPECT_THROW(platform::CreateDesktop("windows"), std::runtime_error);
}

}  // namespace
