// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QSystemTrayIcon>

#include "WindowFixture.h"
#include "app/ProgramCommand.h"
#include "carousel/ChangeCycle.h"
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"
#include "platform/Process.h"
#include "scan/FileName.h"

#include <QDir>
#include <QThread>

#include <atomic>
#include <optional>
#include <vector>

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
        {{"-previous", "--PAUSE", "-Resume"}, {Previous, Pause, Resume}},
        {{"-prev"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramCommands(c.arguments), c.commands) << c.arguments.join(' ').toStdString();
    }
}

// A mistyped command is named; the program's switches, Qt's own options with their values
// and arguments without a dash are not.
TEST(ProgramCommands, UnknownSwitchesAreThoseWithADashThatNothingTakes) {
    const struct {
        QStringList arguments;
        QStringList unknown;
    } cases[] = {
        {{"-nxet"}, {"-nxet"}},
        {{"-next", "--shwo", "x", "-"}, {"--shwo", "-"}},
        {{"---next"}, {"---next"}},
        {{"--reg"}, {"--reg"}},
        {{"-nextx"}, {"-nextx"}},
        {{"-NEXT", "--show", "--Quit", "-help", "--VERSION", "-Reg", "-AUTO"}, {}},
        {{"next", "quit", "", "\"-next\"", "nxet"}, {}},
        {{"-platform", "-nxet", "-style=fusion", "--reverse", "-session", "1234_5"}, {}},
        {{"-stylesheet"}, {}},
        {{"-Platform", "xcb"}, {"-Platform"}},
        {{"-reverse", "-nxet"}, {"-nxet"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnknownSwitches(c.arguments), c.unknown) << c.arguments.join(' ').toStdString();
    }
    const QString text = UnknownSwitchesText({"-nxet", "--shwo"});
    for (const char* named : {"\"-nxet\"", "\"--shwo\"", "-next", "-show", "-quit", "--help",
                              "--version", "-reg", "-auto"})
        EXPECT_TRUE(text.contains(named)) << named << " in " << text.toStdString();
}

TEST(ProgramCommands, UsageNamesEveryArgumentAndTheVersionIsTheProjectsOwn) {
    for (const char* argument : {"-next", "-previous", "-pause", "-resume", "-show", "-quit",
                                 "-reg", "-auto", "--help", "--version"})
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

    // The running copy's first reply; the commands run once the event loop has its turn,
    // and their outcome is recorded with the number of boxes shown before it was told.
    std::uint32_t HandOver(const std::u16string& commandLine) {
        const std::uint32_t reply =
            UtilWindowProc(4711, commandLine, [this](std::uint32_t outcome) {
                outcomes_.push_back({outcome, messages_.size()});
            });
        QCoreApplication::processEvents();
        return reply;
    }

    struct Told {
        std::uint32_t outcome;
        std::size_t boxesBefore;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> outcomes_;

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
    EXPECT_EQ(HandOver(u"\"/opt/mk/motivkarussell\" -next"), ReplyRefuseOutcomeFollows);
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
    WriteSettings({});  // not the very first start, which shows the window
    Start();
    ASSERT_FALSE(Window().isVisible());
    EXPECT_EQ(HandOver(u"mk --SHOW"), ReplyRefuseOutcomeFollows);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());
}

TEST_F(HandedOverCommands, QuitEndsTheOrdinaryWaySavingEverything) {
    Start();
    QFile::remove(SettingsFile());
    QFile::remove(ListFile());
    EXPECT_EQ(HandOver(u"mk -quit"), ReplyRefuseOutcomeFollows);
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

// A start without a command, from the menu or a terminal, shows the window: the user looks
// for the program. The autostart entry's start shows nothing.
TEST_F(HandedOverCommands, EveryOtherCommandLineIsRefusedAndShowsTheWindowUnlessAutostarted) {
    ThreePictures();
    WriteSettings({});
    Start();
    const struct {
        const char16_t* line;
        bool shows;
    } cases[] = {
        {u"mk", true},
        {u"mk -auto", false},
        {u"mk -AUTO", false},
        {u"mk -reg", true},
        {u"mk -REG", true},
        {u"mk next", true},
        {u"mk -nextx", true},
        {u"mk \"\\\"-next\\\"\"", true},
        {u"mk --help", false},
        {u"mk --version", false},
        {u"\"/opt/x -next/mk\"", true},
        {u"mk -auto  -unknown", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.line).toStdString());
        EXPECT_EQ(HandOver(c.line), ReplyRefuse);
        EXPECT_EQ(Program().Window() && Program().Window()->isVisible(), c.shows);
        Program().ApplicationEvents1Minimize();
    }
    EXPECT_TRUE(outcomes_.empty());
    EXPECT_TRUE(wallpapers_.empty());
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
        // A command brings its outcome after the refusal; mere arguments bring none.
        EXPECT_EQ(HandOver(line), c.changes ? ReplyRefuseOutcomeFollows : ReplyRefuse);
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
    EXPECT_EQ(HandOver(u"mk -next"), ReplyRefuseOutcomeFollows);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Kein Desktop");
    wallpaperFailure_.reset();
    HandOver(u"mk -next");
    EXPECT_EQ(wallpapers_.size(), 1u);
    EXPECT_EQ(programEnds_, 0);
}

// The second start learns how its commands went: once, and before a failure's box waits
// for the user; a failed save keeps the program running.
TEST_F(HandedOverCommands, OutcomeIsToldOnceAndBeforeTheBox) {
    const struct {
        const char16_t* line;
        bool wallpaperFails;
        bool listUnwritable;
        Told told;
        std::size_t boxes;
        int ends;
    } cases[] = {
        {u"mk -next", false, false, {OutcomeDone, 0}, 0, 0},
        {u"mk -Show", false, false, {OutcomeDone, 0}, 0, 0},
        {u"mk -next -show", false, false, {OutcomeDone, 0}, 0, 0},
        {u"mk -quit", false, false, {OutcomeDone, 0}, 0, 1},
        {u"mk -next", true, false, {OutcomeFailed, 0}, 1, 0},
        {u"mk -next -next", true, false, {OutcomeFailed, 0}, 2, 0},
        // The quit is still carried out after the failed change, and says nothing more.
        {u"mk -next -quit", true, false, {OutcomeFailed, 0}, 1, 1},
        {u"mk -quit", false, true, {OutcomeSaveFailed, 0}, 1, 0},
        // Nothing shown before the change at start: nothing to go back to.
        {u"mk -previous", false, false, {OutcomeRefused, 0}, 0, 0},
        {u"mk -next -previous", false, false, {OutcomeRefused, 0}, 0, 0},
        {u"mk -next -next -previous", false, false, {OutcomeDone, 0}, 0, 0},
        {u"mk -pause -resume", false, false, {OutcomeDone, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.line).toStdString());
        ThreePictures();
        QDir(ListFile()).removeRecursively();
        Start();
        messages_.clear();
        outcomes_.clear();
        programEnds_ = 0;
        if (c.wallpaperFails) wallpaperFailure_ = "Kein Desktop";
        if (c.listUnwritable) {
            QFile::remove(ListFile());
            QDir().mkpath(ListFile());
        }
        EXPECT_EQ(HandOver(c.line), ReplyRefuseOutcomeFollows);
        EXPECT_EQ(outcomes_, std::vector<Told>{c.told});
        EXPECT_EQ(messages_.size(), c.boxes);
        EXPECT_EQ(programEnds_, c.ends);
        wallpaperFailure_.reset();
    }
}

TEST_F(HandedOverCommands, CommandsReachingAnEndingProgramAreRefused) {
    ThreePictures();
    Start();
    Program().Terminate();
    ASSERT_EQ(programEnds_, 1);
    for (const char16_t* line : {u"mk -next", u"mk -quit"}) {
        outcomes_.clear();
        EXPECT_EQ(HandOver(line), ReplyRefuseOutcomeFollows);
        EXPECT_EQ(outcomes_, std::vector<Told>({{OutcomeRefused, 0}}));
    }
    EXPECT_TRUE(wallpapers_.empty());
    EXPECT_EQ(programEnds_, 1);
}

// A change that waits for its scan while the program begins to end never comes: the second
// start hears that it was refused, not that it was done.
TEST_F(HandedOverCommands, NextCutShortByTheEndIsRefused) {
    WriteSettings({{"Optionen", "0"}, {"verzeichnis", pictures_}});
    std::atomic<int> scans = 0;
    ProgramServices services = Services();
    services.Core.ScanImageList = [this, &scans](const QString&, const QString&, StringList&,
                                                 const std::atomic<bool>* stop) {
        // The start's scan finds nothing. The change's asks for the end and waits until it
        // is told to stop, or gives up after a while, so that a scan nobody stops fails.
        if (++scans == 1) return;
        QMetaObject::invokeMethod(&Program(), [this] { Program().Terminate(); });
        for (int waited = 0; !*stop && waited < 20000; waited += 5) QThread::msleep(5);
    };
    Start(services);
    EXPECT_EQ(HandOver(u"mk -next"), ReplyRefuseOutcomeFollows);
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(programEnds_, 1);
    EXPECT_EQ(outcomes_, std::vector<Told>({{OutcomeRefused, 0}}));
    EXPECT_TRUE(wallpapers_.empty());
}

// A signal while the box of the quit's failed save is open ends the program, also when the
// box opened inside the window's own close, which Qt would not start a second time.
TEST_F(HandedOverCommands, EndRequestWhileTheFailedQuitsBoxIsOpenEndsTheProgram) {
    for (const bool windowShown : {false, true}) {
        SCOPED_TRACE(windowShown ? "window shown" : "no window");
        QDir(ListFile()).removeRecursively();
        Start();
        if (windowShown) Window().show();
        programEnds_ = 0;
        messages_.clear();
        outcomes_.clear();
        QFile::remove(SettingsFile());
        QFile::remove(ListFile());
        QDir().mkpath(ListFile());
        whileBoxOpen_ = [this] { Program().Terminate(); };
        HandOver(u"mk -quit");
        whileBoxOpen_ = {};
        EXPECT_EQ(outcomes_, std::vector<Told>({{OutcomeSaveFailed, 0}}));
        EXPECT_EQ(programEnds_, 1);
        EXPECT_EQ(Program().ExitStatus(), ExitFailure);
        // Every part that can be saved is.
        EXPECT_EQ(ReadSetting("Check", "WroteSuccesful"), "1");
    }
}

TEST_F(HandedOverCommands, EndRequestThatSavesEverythingEndsWithSuccess) {
    Start();
    Program().Terminate();
    EXPECT_EQ(programEnds_, 1);
    EXPECT_EQ(Program().ExitStatus(), ExitSuccess);
}

TEST(StartEndings, EachOutcomeHasItsOwnStatus) {
    using Kind = HandOverResult::Kind;
    const QList<ProgramCommand> none;
    const struct {
        HandOverResult handOver;
        QList<ProgramCommand> commands;
        std::optional<int> status;  // none: this start runs as the program
    } cases[] = {
        {{Kind::Runs}, none, std::nullopt},
        {{Kind::Runs}, {Next}, std::nullopt},
        {{Kind::Runs}, {Show}, std::nullopt},
        {{Kind::Runs}, {Quit}, ExitNotRunning},
        {{Kind::Unchecked}, {Quit}, std::nullopt},
        {{Kind::LetThrough}, {Next}, std::nullopt},
        {{Kind::LetThrough}, {Quit}, ExitRefused},
        {{Kind::Refused}, none, ExitSuccess},
        {{Kind::Refused}, {Help}, ExitSuccess},
        {{Kind::Refused}, {Next}, ExitRefused},
        {{Kind::NoAnswer}, none, ExitSuccess},
        {{Kind::NoAnswer}, {Show}, ExitNoAnswer},
        {{Kind::NoAnswer}, {Quit}, ExitNoAnswer},
        {{Kind::Reported, OutcomeDone}, {Quit}, ExitSuccess},
        {{Kind::Reported, OutcomeDone}, {Next}, ExitSuccess},
        {{Kind::Reported, OutcomeRefused}, {Quit}, ExitRefused},
        {{Kind::Reported, OutcomeFailed}, {Next}, ExitFailed},
        {{Kind::Reported, OutcomeSaveFailed}, {Quit}, ExitFailed},
        {{Kind::Reported, 0x12345678u}, {Quit}, ExitRefused},
        {{Kind::Runs}, {Previous}, std::nullopt},
        {{Kind::Refused}, {Pause}, ExitRefused},
        {{Kind::NoAnswer}, {Resume}, ExitNoAnswer},
        {{Kind::Reported, OutcomeRefused}, {Previous}, ExitRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.handOver.kind << " outcome "
                                        << c.handOver.outcome << " commands " << c.commands.size());
        const std::optional<StartEnding> ending = EndingOfStart(c.handOver, c.commands);
        ASSERT_EQ(ending.has_value(), c.status.has_value());
        if (!ending) continue;
        EXPECT_EQ(ending->status, *c.status);
        // A failing start says why; a successful one says nothing.
        EXPECT_EQ(ending->message.isEmpty(), *c.status == ExitSuccess);
    }
}

// Back and the pause from another start: "-previous" shows the picture before, "-pause"
// holds the timed changes with the tray saying so, "-resume" starts a full interval.
TEST_F(HandedOverCommands, PreviousStepsBackAndPauseHoldsTheTimerUntilResumed) {
    ThreePictures();
    WriteSettings({{"Optionen", "3"},
                   {"Minuten", "1"},
                   {"Sequentiell", "1"},
                   {"Sortieren", "1"},
                   {"verzeichnis", pictures_}});
    Start();
    EXPECT_EQ(HandOver(u"mk -next"), ReplyRefuseOutcomeFollows);
    EXPECT_EQ(HandOver(u"mk -previous"), ReplyRefuseOutcomeFollows);
    EXPECT_EQ(AppliedFiles(),
              QStringList({pictures_ + "b.jpg", pictures_ + "c.jpg", pictures_ + "b.jpg"}));
    EXPECT_EQ(Core().Lastname(), pictures_ + "b.jpg");

    auto* pause = Find<QAction>("WechselAnhalten1");
    EXPECT_EQ(HandOver(u"mk -pause"), ReplyRefuseOutcomeFollows);
    EXPECT_TRUE(pause->isChecked());
    EXPECT_TRUE(Program().Tray()->toolTip().contains("Wechsel angehalten"));
    Advance(3 * 60000);
    EXPECT_EQ(wallpapers_.size(), 3u);

    EXPECT_EQ(HandOver(u"mk -resume"), ReplyRefuseOutcomeFollows);
    EXPECT_FALSE(pause->isChecked());
    EXPECT_EQ(Program().Tray()->toolTip(), "Motivkarussell");
    Advance(59999);
    EXPECT_EQ(wallpapers_.size(), 3u);
    Advance(1);
    // Forward to the picture stepped back from.
    EXPECT_EQ(AppliedFiles().last(), pictures_ + "c.jpg");
    EXPECT_EQ(outcomes_, std::vector<Told>(4, {OutcomeDone, 0}));
}

}  // namespace
