// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>

#include <algorithm>
#include <deque>

#include "CarouselFixture.h"
#include "support/QtPrinting.h"

namespace {

class CarouselChangeCycle : public CarouselFixture {};

TEST_F(CarouselChangeCycle, SequentialOrderGoesOnAcrossARestart) {
    const QString a = Picture("a.jpg");
    const QString b = Picture("b.jpg");
    const QString c = Picture("c.jpg");
    WriteSettings("Optionen=1\r\nSequentiell=1\r\nusedateiliste=0\r\nSortieren=1\r\n", 2);
    {
        Carousel core(Services());
        core.Start();
        EXPECT_EQ(applied_, QStringList({a}));  // from the last entry on to entry 0
        EXPECT_EQ(core.Num(), 0);
        core.SaveAllSettings();  // as the program's end does
    }
    EXPECT_EQ(ReadSetting("LastNum", "Index"), "0");
    Carousel core(Services());
    core.Start();
    Change(core);
    EXPECT_EQ(applied_, QStringList({a, b, c}));
    EXPECT_EQ(core.Num(), 2);
}

TEST_F(CarouselChangeCycle, OneCurrentPictureEndsTheCycleWithoutChangeOrWord) {
    const QString only = Picture("only.jpg");
    Carousel core(Services());
    core.Start();
    Change(core);
    Change(core);
    EXPECT_EQ(applied_, QStringList({only}));
    EXPECT_TRUE(balloons_.isEmpty());
    EXPECT_TRUE(failures_.isEmpty());
}

// The folder was renamed or the disk unplugged: the stored list names only pictures that
// are gone. The list is scanned anew and the change goes on; when the scan finds nothing
// either, the user is told once, not at every tick.
// Said as every balloon is: not in quiet mode.
TEST_F(CarouselChangeCycle, ListWhosePicturesAreAllGoneIsScannedAnewAndNothingFoundIsSaidOnce) {
    const QString here = Picture("here.jpg");
    WriteSettings("Optionen=1\r\nusedateiliste=1\r\nverzeichnis=" + pictures_.toUtf8() +
                  "\r\nQuietmode=0\r\n");
    testsupport::WriteFile(ListFile().toStdString(), (root_.path() + "/unplugged/a.jpg\r\n" +
                                                      root_.path() + "/unplugged/b.jpg\r\n")
                                                         .toStdString());
    Carousel core(Services());
    core.Start();
    EXPECT_EQ(applied_, QStringList({here}));
    EXPECT_EQ(core.Dateiliste().Items(), QStringList({here}));
    const QString nothingFound = "Keine Bilder gefunden in " + pictures_;
    const auto saidNothingFound = [&] { return balloons_.count(nothingFound); };

    QFile::remove(here);
    for (int tick = 0; tick < 3; ++tick) Change(core);
    EXPECT_EQ(applied_, QStringList({here}));
    EXPECT_EQ(saidNothingFound(), 1);
    EXPECT_TRUE(failures_.isEmpty());

    const QString back = Picture("back.jpg");  // the disk is plugged in again
    Change(core);
    EXPECT_EQ(applied_, QStringList({here, back}));
    QFile::remove(back);
    Change(core);
    Change(core);
    EXPECT_EQ(saidNothingFound(), 2);  // said again once after a change in between

    CarouselOptions quiet = core.Options();
    quiet.quietMode = true;
    core.SetOptions(quiet);
    Picture("again.jpg");
    Change(core);
    QDir(pictures_).removeRecursively();
    const qsizetype before = balloons_.size();
    Change(core);
    EXPECT_EQ(balloons_.size(), before) << "quiet mode";
}

TEST_F(CarouselChangeCycle, EmptyListIsRescannedBeforeTheChange) {
    Carousel core(Services());
    core.Start();
    EXPECT_TRUE(core.Dateiliste().IsEmpty());
    Change(core);
    EXPECT_TRUE(applied_.isEmpty());
    const QString later = Picture("later.png");
    Change(core);
    EXPECT_EQ(applied_, QStringList({later}));
}

TEST_F(CarouselChangeCycle, RandomOrderUsesTheDrawAsIndex) {
    Picture("0.jpg");
    Picture("1.jpg");
    Picture("2.jpg");
    std::deque<int> draws = {1};
    CarouselServices services = Services();
    services.RandomBelow = [&draws](int n) {
        if (draws.empty()) return 0;
        const int draw = draws.front() % n;
        draws.pop_front();
        return draw;
    };
    Carousel core(services);
    core.Start();
    Change(core);
    EXPECT_EQ(applied_, QStringList({core.Dateiliste().At(1)}));
    EXPECT_EQ(core.Num(), 1);
}

TEST_F(CarouselChangeCycle, RealRandomOrderReachesEveryPictureAndNeverRepeatsOne) {
    const QStringList pictures = {Picture("0.jpg"), Picture("1.jpg"), Picture("2.jpg")};
    CarouselServices services = Services();
    services.RandomBelow = {};  // the real generator
    Carousel core(services);
    core.Start();
    for (int change = 0; change < 40; ++change) Change(core);
    ASSERT_EQ(applied_.size(), 40);
    for (const QString& picture : pictures)
        EXPECT_TRUE(applied_.contains(picture)) << picture.toStdString();
    for (int i = 1; i < applied_.size(); ++i) EXPECT_NE(applied_[i], applied_[i - 1]) << i;
}

}  // namespace
