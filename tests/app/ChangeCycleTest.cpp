// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>

#include <algorithm>

#include "WindowFixture.h"
#include "widgets/ColourButton.h"
#include "widgets/RadioGroup.h"

namespace {

class ChangeCycle : public WindowFixture {};

// Three sorted pictures and a stored index of 2. The first start wraps to entry 0 (a), and the
// second start moves on to b. The click then gives c, so AppliedFiles across both runs is a, b, c
// and Num ends at 2.
TEST_F(ChangeCycle, SequentialOrderGoesOnAcrossARestart) {
    const QString a = Picture("a.jpg");
    const QString b = Picture("b.jpg");
    const QString c = Picture("c.jpg");
    WriteSettings(
        {{"Optionen", "1"}, {"Sequentiell", "1"}, {"usedateiliste", "0"}, {"Sortieren", "1"}}, 2);
    Start();
    EXPECT_EQ(AppliedFiles(), QStringList({a}));  // from the last entry on to entry 0
    EXPECT_EQ(Core().Num(), 0);
    Stop();
    EXPECT_EQ(ReadSetting("LastNum", "Index"), "0");
    Start();
    Click("testbut");
    EXPECT_EQ(AppliedFiles(), QStringList({a, b, c}));
    EXPECT_EQ(Core().Num(), 2);
}

// The clock moves 5 seconds before the click, so lastchanged must be the click's time, not the
// start's. Stretch, alignment and colour come from the settings file unchanged.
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

// The start applies the only picture, and the two clicks add nothing: no change, no balloon, no
// message.
TEST_F(ChangeCycle, OneCurrentPictureEndsTheCycleWithoutChangeOrWord) {
    const QString only = Picture("only.jpg");
    Start();
    Click("testbut");
    Click("testbut");
    EXPECT_EQ(AppliedFiles(), QStringList({only}));
    EXPECT_TRUE(balloons_.empty());
    EXPECT_TRUE(messages_.empty());
}

// The folder was renamed or the disk unplugged: the stored list names only pictures that
// are gone. The list is scanned anew and the change goes on; when the scan finds nothing
// either, the user is told once, not at every tick.
// Said as every balloon is: not in quiet mode.
TEST_F(ChangeCycle, ListWhosePicturesAreAllGoneIsScannedAnewAndNothingFoundIsSaidOnce) {
    const QString here = Picture("here.jpg");
    WriteSettings({{"Optionen", "1"},
                   {"usedateiliste", "1"},
                   {"verzeichnis", pictures_},
                   {"Quietmode", "0"}});
    // Both listed paths lie in a folder that does not exist, so the start has to rescan
    // verzeichnis and finds here.jpg.
    WriteListFile({root_.path() + "/unplugged/a.jpg", root_.path() + "/unplugged/b.jpg"});
    Start();
    EXPECT_EQ(AppliedFiles(), QStringList({here}));
    EXPECT_EQ(Core().Dateiliste().Items(), QStringList({here}));
    const QString nothingFound = "Keine Bilder gefunden in " + pictures_;
    const auto saidNothingFound = [&] {
        return std::count_if(balloons_.begin(), balloons_.end(),
                             [&](const Balloon& balloon) { return balloon.text == nothingFound; });
    };

    QFile::remove(here);
    // Three ticks with nothing to find give one balloon, not three, and no message box.
    for (int tick = 0; tick < 3; ++tick) Click("testbut");
    EXPECT_EQ(AppliedFiles(), QStringList({here}));
    EXPECT_EQ(saidNothingFound(), 1);
    EXPECT_TRUE(messages_.empty());

    const QString back = Picture("back.jpg");  // the disk is plugged in again
    // The returning picture is applied. Its removal then lets the notice be said a second time.
    Click("testbut");
    EXPECT_EQ(AppliedFiles(), QStringList({here, back}));
    QFile::remove(back);
    Click("testbut");
    Click("testbut");
    EXPECT_EQ(saidNothingFound(), 2);  // said again once after a change in between

    // Quiet mode is switched on and a change is made first, so a notice would be due again. The
    // empty folder that follows still adds no balloon.
    Find<QCheckBox>("Quietmode")->setChecked(true);
    Picture("again.jpg");
    Click("testbut");
    QDir(pictures_).removeRecursively();
    const size_t before = balloons_.size();
    Click("testbut");
    EXPECT_EQ(balloons_.size(), before) << "quiet mode";
}

// The list starts empty. The first click scans and finds nothing to render, and the picture added
// afterwards is found by the next click's scan.
TEST_F(ChangeCycle, EmptyListIsRescannedBeforeTheChange) {
    Start();
    EXPECT_TRUE(Core().Dateiliste().IsEmpty());
    Click("testbut");
    EXPECT_TRUE(wallpapers_.empty());
    const QString later = Picture("later.png");
    Click("testbut");
    EXPECT_EQ(AppliedFiles(), QStringList({later}));
}

TEST_F(ChangeCycle, RandomOrderUsesTheDrawAsIndex) {
    Picture("0.jpg");
    Picture("1.jpg");
    Picture("2.jpg");
    // A draw of 1 is used directly as the list index, so entry 1 is applied and Num becomes 1.
    randomDraws_ = {1};
    Start();
    Click("testbut");
    EXPECT_EQ(AppliedFiles(), QStringList({Core().Dateiliste().At(1)}));
    EXPECT_EQ(Core().Num(), 1);
}

TEST_F(ChangeCycle, RealRandomOrderReachesEveryPictureAndNeverRepeatsOne) {
    const QStringList pictures = {Picture("0.jpg"), Picture("1.jpg"), Picture("2.jpg")};
    ProgramServices services = Services();
    services.Core.RandomBelow = {};  // the real generator
    Start(std::move(services));
    for (int change = 0; change < 40; ++change) Click("testbut");
    const QStringList applied = AppliedFiles();
    ASSERT_EQ(applied.size(), 40);
    for (const QString& picture : pictures)
        EXPECT_TRUE(applied.contains(picture)) << picture.toStdString();
    // No two consecutive changes apply the same picture.
    for (int i = 1; i < applied.size(); ++i) EXPECT_NE(applied[i], applied[i - 1]) << i;
}

// The failing change is shown as an Error with the renderer's own text. The next click renders
// again, and only one successful rendering is recorded in all.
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
