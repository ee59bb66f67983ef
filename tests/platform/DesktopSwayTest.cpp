// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <stdexcept>
#include <vector>

#include "DesktopBackendTestSupport.h"

namespace {

// A swaymsg on PATH that records its arguments, one a line, or fails like sway does
// when no output matches.
class SwayDesktopTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        record = temp.path() + "/swaymsg.args";
        swaymsg.emplace(
            temp.path() + "/bin", "swaymsg",
            "if [ -n \"$SWAYMSG_FAIL\" ]; then echo 'Error: no output matched' >&2; exit 2; fi\n"
            "printf '%s\\n' \"$@\" > \"$SWAYMSG_RECORD\"\n");
        qputenv("SWAYMSG_RECORD", QFile::encodeName(record));
    }
    void TearDown() override {
        swaymsg.reset();
        qunsetenv("SWAYMSG_FAIL");
    }
    QStringList Recorded() const {
        return QString::fromUtf8(testsupport::FileBytes(record)).split('\n', Qt::SkipEmptyParts);
    }

    QString record;
    std::optional<FakeCommandOnPath> swaymsg;
};

TEST_F(SwayDesktopTest, SetsEveryOutputsBackgroundWithTheMode) {
    const char* modes[] = {"center", "stretch", "tile", "tile"};
    auto desktop = platform::CreateDesktop("sway");
    for (size_t i = 0; i < std::size(kPlacementValues); ++i) {
        SCOPED_TRACE(kPlacementValues[i].name);
        Change(*desktop, kPlacementValues[i], 30 + int(i));
        const QStringList arguments = Recorded();
        ASSERT_EQ(arguments.size(), 5);
        EXPECT_EQ(arguments.mid(0, 3), QStringList({"output", "*", "bg"}));
        EXPECT_EQ(arguments[4], modes[i]);
        // sway splits its command line at blanks outside double quotes.
        QString handed = arguments[3];
        ASSERT_TRUE(handed.startsWith('"') && handed.endsWith('"')) << handed.toStdString();
        handed = handed.mid(1, handed.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        ExpectFreshCopy(handed);
        EXPECT_EQ(FolderFiles().size(), 2);
    }
}

// A value not written keeps what was written before, as the desktop values do.
TEST_F(SwayDesktopTest, ValueNotWrittenKeepsTheEarlierOne) {
    auto desktop = platform::CreateDesktop("sway");
    Change(*desktop, {"stretched", "2", "1"});
    ASSERT_EQ(Recorded().value(4), "tile");
    desktop->WriteTileWallpaper("0");
    desktop->ShowWallpaper(FsPath(bitmap));
    EXPECT_EQ(Recorded().value(4), "stretch");
}

TEST_F(SwayDesktopTest, FailureReportsSwaysTextAndKeepsNoCopy) {
    qputenv("SWAYMSG_FAIL", "1");
    auto desktop = platform::CreateDesktop("sway");
    try {
        Change(*desktop, kPlacementValues[0]);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("no output matched")) << error.what();
    }
    EXPECT_EQ(FolderFiles(), QStringList{"Wallpaper.bmp"});
}

// sway's command line, split into its commands and their arguments as sway splits them,
// the double quotes taken off.
std::vector<QStringList> SwayCommands(const QStringList& arguments) {
    std::vector<QStringList> commands(1);
    for (QString argument : arguments) {
        if (argument == ";") {
            commands.emplace_back();
            continue;
        }
        if (argument.startsWith('"') && argument.endsWith('"')) {
            argument =
                argument.mid(1, argument.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        }
        commands.back() << argument;
    }
    return commands;
}

// One call gives each output its own bitmap under a fresh name, by the output's name.
TEST_F(SwayDesktopTest, EachOutputGetsItsOwnBitmapInOneCall) {
    auto desktop = platform::CreateDesktop("sway");
    desktop->WriteBackgroundColour(0x008080);
    desktop->WriteTileWallpaper("1");
    desktop->ShowMonitorWallpapers(SaveTwoMonitorBitmaps(), [] {});

    const std::vector<QStringList> commands = SwayCommands(Recorded());
    ASSERT_EQ(commands.size(), 2u) << Recorded().join(' ').toStdString();
    const QString originals[] = {leftBitmap, bitmap};
    const char* outputs[] = {"DP-1", "DP-2"};
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(outputs[i]);
        ASSERT_EQ(commands[i].size(), 6);
        EXPECT_EQ(commands[i].mid(0, 3), QStringList({"output", outputs[i], "bg"}));
        EXPECT_EQ(commands[i].mid(4), QStringList({"tile", "#008080"}));
        ExpectFreshCopyOf(commands[i][3], originals[i]);
    }
    EXPECT_EQ(FolderFiles().size(), 4);
}

// A refusal keeps no fresh copy of either bitmap.
TEST_F(SwayDesktopTest, RefusedOutputsKeepNoCopy) {
    qputenv("SWAYMSG_FAIL", "1");
    auto desktop = platform::CreateDesktop("sway");
    EXPECT_THROW(desktop->ShowMonitorWallpapers(SaveTwoMonitorBitmaps(), [] {}),
                 std::runtime_error);
    EXPECT_EQ(FolderFiles(), QStringList({"Wallpaper.DP-1.bmp", "Wallpaper.bmp"}));
}

}  // namespace
