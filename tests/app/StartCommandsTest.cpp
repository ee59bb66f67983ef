#include <QCheckBox>

#include "WindowFixture.h"
#include "app/ProgramCommand.h"
#include "carousel/ChangeCycle.h"
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"
#include "platform/InstanceChannel.h"
#include "scan/FileName.h"

namespace {

using enum ProgramCommand;

TEST(ProgramCommands, AreKnownWithOneOrTwoDashesInAnyLetterCase) {
    const struct {
        QStringList arguments;
        QList<ProgramCommand> commands;
    } cases[] = {
        {{"-next"}, {Next}},
        {{"--NEXT"}, {Next}},
        {{"-Show"}, {Show}},
        {{"--quit"}, {Quit}},
        {{"--help"}, {Help}},
        {{"-VERSION"}, {Version}},
        {{}, {}},
        {{"-auto"}, {}},
        {{"-reg"}, {}},
        {{"next"}, {}},
        {{"---next"}, {}},
        {{"-nextx"}, {}},
        {{"- next"}, {}},
        {{"\"-next\""}, {}},
        {{""}, {}},
        {{"-auto", "-next", "x", "--show", "-next"}, {Next, Show, Next}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramCommands(c.arguments), c.commands) << c.arguments.join(' ').toStdString();
    }
}

TEST(ProgramCommands, UsageNamesEveryArgumentAndTheVersionIsTheProjectsOwn) {
    for (const char* argument : {"-next", "-show", "-quit", "-reg", "-auto", "--help", "--version"})
        EXPECT_TRUE(UsageText().contains(argument)) << argument;
    EXPECT_EQ(VersionLine(), QStringLiteral("Motivkarussell %1\n").arg(MK_PROJECT_VERSION));
}

// The window as the running copy: second starts reach it through the single-instance
// layers' answer to a hand-over.
class HandedOverCommands : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        InstanceCheckStartup();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        NewInstanceHook = nullptr;
    }

    // The running copy's answer; the commands run once the event loop has its turn.
    std::uint32_t HandOver(const std::u16string& commandLine) {
        const std::uint32_t reply = UtilWindowProc(4711, commandLine);
        QCoreApplication::processEvents();
        return reply;
    }

    void ThreePictures() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Picture(name);
    }
};

TEST_F(HandedOverCommands, NextChangesNowWithItsBalloonAndTheTimedChangeComesAFullIntervalLater) {
    ThreePictures();
    WriteSettings(
        {{"Optionen", "3"}, {"Minuten", "1.5"}, {"Sequentiell", "1"}, {"Quietmode", "0"}});
    Start();
    ASSERT_EQ(wallpapers_.size(), 1u);
    Advance(60000);
    EXPECT_EQ(HandOver(u"\"/opt/mk/motivkarussell\" -next"), ReplyRefuse);
    ASSERT_EQ(wallpapers_.size(), 2u);
    EXPECT_EQ(balloons_.back().text, "Neues Wallpaper..." + FileNamePart(Core().Lastname()));
    EXPECT_EQ(Core().lastchanged(), now_);
    Advance(89999);
    EXPECT_EQ(wallpapers_.size(), 2u);
    Advance(1);
    EXPECT_EQ(wallpapers_.size(), 3u);
}

TEST_F(HandedOverCommands, NextLeavesTheEndOfRunModeTwoWhereItWas) {
    ThreePictures();
    WriteSettings({{"Optionen", "2"}});
    Start();
    Advance(500000);
    HandOver(u"mk --Next");
    EXPECT_EQ(wallpapers_.size(), 2u);
    Advance(100000);
    EXPECT_EQ(programEnds_, 1);
}

TEST_F(HandedOverCommands, ShowBringsTheHiddenWindowBack) {
    Start();
    ASSERT_FALSE(Window().isVisible());
    EXPECT_EQ(HandOver(u"mk --SHOW"), ReplyRefuse);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());
}

TEST_F(HandedOverCommands, QuitEndsTheOrdinaryWaySavingEverything) {
    Start();
    QFile::remove(SettingsFile());
    QFile::remove(ListFile());
    EXPECT_EQ(HandOver(u"mk -quit"), ReplyRefuse);
    EXPECT_EQ(programEnds_, 1);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(ReadSetting("Check", "WroteSuccesful"), "1");
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "filter"), "*.jpg;*.jpeg;*.png");
    EXPECT_TRUE(QFile::exists(ListFile()));
}

TEST_F(HandedOverCommands, CommandsRunInTheirOrderAndNothingAfterQuit) {
    ThreePictures();
    Start();
    HandOver(u"mk -next -show -quit -next");
    EXPECT_EQ(wallpapers_.size(), 1u);
    EXPECT_EQ(programEnds_, 1);
}

TEST_F(HandedOverCommands, EveryOtherCommandLineIsRefusedAndChangesNothing) {
    ThreePictures();
    Start();
    for (const char16_t* line : {u"mk", u"mk -auto", u"mk -reg", u"mk -REG", u"mk next",
                                 u"mk -nextx", u"mk \"\\\"-next\\\"\"", u"mk --help",
                                 u"mk --version", u"\"/opt/x -next/mk\"", u"mk -auto  -unknown"}) {
        EXPECT_EQ(HandOver(line), ReplyRefuse);
    }
    EXPECT_TRUE(wallpapers_.empty());
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(programEnds_, 0);
    EXPECT_TRUE(shortcuts_.empty());
}

// The second start's arguments as it joins them: quotes, backslashes and blanks inside an
// argument neither make up a command nor hide one.
TEST_F(HandedOverCommands, ArgumentsArriveAsTheSecondStartWasGivenThem) {
    ThreePictures();
    Start();
    const struct {
        std::vector<std::string> arguments;
        size_t changes;
    } cases[] = {
        {{"mk", "a\" -quit \"b"}, 0},
        {{"mk", "\"", "-next"}, 1},
        {{"mk", "\"-next\""}, 0},
        {{"mk", "x\\\" -quit -next"}, 0},
        {{"/opt/my \"dir\"/mk", "", "--next"}, 1},
        {{"mk", "a\\", "\t", "-NEXT", "\\\\"}, 1},
    };
    for (const auto& c : cases) {
        const size_t before = wallpapers_.size();
        const std::u16string line = platform::JoinCommandLine(c.arguments);
        EXPECT_EQ(HandOver(line), ReplyRefuse);
        EXPECT_EQ(wallpapers_.size() - before, c.changes)
            << QString::fromStdU16String(line).toStdString();
    }
    EXPECT_EQ(programEnds_, 0);
    HandOver(platform::JoinCommandLine({"mk", "my dir\\", "-quit"}));
    EXPECT_EQ(programEnds_, 1);
}

TEST_F(HandedOverCommands, FailedChangeIsShownAndTheCopyRunsOn) {
    ThreePictures();
    Start();
    wallpaperFailure_ = "Kein Desktop";
    EXPECT_EQ(HandOver(u"mk -next"), ReplyRefuse);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Kein Desktop");
    wallpaperFailure_.reset();
    HandOver(u"mk -next");
    EXPECT_EQ(wallpapers_.size(), 1u);
    EXPECT_EQ(programEnds_, 0);
}

}  // namespace
