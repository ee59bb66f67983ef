// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

// A change as the window asks for it: its controls are the options, its boxes show the
// failures. The change cycle of the core alone is tested in tests/carousel.
namespace {

class ChangeCycle : public WindowFixture {};

TEST_F(ChangeCycle, ChangeHandsTheWindowsOptionsToTheRenderer) {
    const QString a = Picture("a.jpg");
    WriteSettings({{"strecken", "2"}, {"bildoptionen", "3"}});
    IniDocument document(SettingsFile());
    document.WriteInteger("Hintergrund", "Farbe", 0x00336699);
    document.UpdateFile();
    Start();
    now_ = now_.addSecs(5);
    Click("testbut");
    ASSERT_EQ(wallpapers_.size(), 1u);
    EXPECT_EQ(wallpapers_[0].file, a);
    EXPECT_EQ(wallpapers_[0].colour, 0x00336699u);
    EXPECT_EQ(wallpapers_[0].alignment, 3);
    EXPECT_EQ(wallpapers_[0].stretch, 2);
    EXPECT_EQ(Core().Lastname(), a);
    EXPECT_EQ(Core().lastchanged(), now_);
}

TEST_F(ChangeCycle, RendererFailureIsShownAndTheProgramRunsOn) {
    Picture("a.jpg");
    Picture("b.jpg");
    Start();
    wallpaperFailure_ = "Das Bild kann nicht gelesen werden.";
    Click("testbut");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_[0].text, "Das Bild kann nicht gelesen werden.");
    wallpaperFailure_.reset();
    Click("testbut");
    EXPECT_EQ(wallpapers_.size(), 1u);
}

}  // namespace
