// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <vector>

#include "PlatformTestSupport.h"
#include "SplitDisplay.h"
#include "platform/Desktop.h"
#include "support/Unprivileged.h"
#include "support/Wait.h"

namespace platform {
void PrintTo(const ScreenArea& area, std::ostream* os) {
    *os << area.width << "x" << area.height << "+" << area.left << "+" << area.top;
}
}  // namespace platform

namespace {

// On X11 the primary RandR monitor, wherever it lies and whatever its size.
TEST(PrimaryScreen, X11PrimaryMonitor) {
    for (const MonitorLayout& layout : kMonitorLayouts) {
        SCOPED_TRACE(layout.name);
        const SplitDisplay display(layout.monitors);
        ASSERT_TRUE(display.started());
        const auto primary = std::find_if(layout.monitors.begin(), layout.monitors.end(),
                                          [](const Monitor& monitor) { return monitor.primary; });
        ASSERT_NE(primary, layout.monitors.end());
        const QRect& area = primary->area;
        EXPECT_EQ(platform::PrimaryScreenArea(),
                  (platform::ScreenArea{area.left(), area.top(), area.width(), area.height()}));
        const platform::ScreenSize size = platform::PrimaryScreenSize();
        EXPECT_EQ(size.width, platform::PrimaryScreenArea().width);
        EXPECT_EQ(size.height, platform::PrimaryScreenArea().height);
    }
}

// A swaymsg on PATH that answers get_outputs with the given outputs, or fails.
class SwayScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString display = PrivateXDisplay();
        if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
        displayScope.emplace(display);
        ASSERT_TRUE(temp.isValid());
        answer = temp.path() + "/outputs.json";
        swaymsg.emplace(temp.path() + "/bin", "swaymsg",
                        "[ \"$*\" = '-r -t get_outputs' ] && [ -f \"$SWAY_OUTPUTS\" ] || exit 1\n"
                        "cat \"$SWAY_OUTPUTS\"\n");
        qputenv("SWAY_OUTPUTS", QFile::encodeName(answer));
        qputenv("SWAYSOCK", QFile::encodeName(temp.path() + "/sway.sock"));
    }
    void TearDown() override {
        swaymsg.reset();
        qunsetenv("SWAYSOCK");
    }
    void Answer(const QByteArray& outputs) {
        QFile file(answer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(outputs);
    }

    std::optional<ScopedDisplay> displayScope;
    QTemporaryDir temp;
    QString answer;
    std::optional<FakeCommandOnPath> swaymsg;
};

// An output as sway describes it: its layout rectangle is in logical pixels, its mode
// in physical ones.
QByteArray Output(const char* name, bool active, bool focused, int x, int y, int modeWidth,
                  int modeHeight, const char* scale, const char* transform = "normal") {
    return QString(R"({"name": "%1", "active": %2, "focused": %3, "scale": %4,
                      "transform": "%5", "rect": {"x": %6, "y": %7, "width": 1, "height": 1},
                      "current_mode": {"width": %8, "height": %9, "refresh": 60000}})")
        .arg(name, active ? "true" : "false", focused ? "true" : "false", scale, transform)
        .arg(x)
        .arg(y)
        .arg(modeWidth)
        .arg(modeHeight)
        .toUtf8();
}

TEST_F(SwayScreenTest, FocusedElseFirstActiveOutputsMode) {
    const struct {
        const char* what;
        QByteArray outputs;
        platform::ScreenArea expected;
    } cases[] = {
        {"the focused output, at 1.5 its physical size",
         "[" + Output("DP-1", true, false, 0, 0, 1920, 1080, "1.0") + "," +
             Output("DP-2", true, true, 1920, 0, 1366, 768, "1.5") + "]",
         {1920, 0, 1366, 768}},
        {"none focused: the first active one",
         "[" + Output("DP-1", false, false, 0, 0, 800, 600, "1.0") + "," +
             Output("DP-2", true, false, 0, 0, 2560, 1440, "1.75") + "," +
             Output("DP-3", true, false, 1463, 0, 1920, 1080, "1.0") + "]",
         {0, 0, 2560, 1440}},
        {"turned a quarter",
         "[" + Output("DP-1", true, true, 0, 0, 1920, 1080, "1.25", "90") + "]",
         {0, 0, 1080, 1920}},
        {"turned upside down and mirrored",
         "[" + Output("DP-1", true, true, 0, 0, 1920, 1080, "1.0", "flipped-180") + "]",
         {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        Answer(c.outputs);
        EXPECT_EQ(platform::PrimaryScreenArea(), c.expected) << c.what;
    }
}

// A picture each goes to sway's active outputs by name, from left to right.
TEST_F(SwayScreenTest, MonitorsAreTheActiveOutputsFromLeftToRight) {
    Answer("[" + Output("DP-2", true, true, 1920, 0, 1366, 768, "1.5") + "," +
           Output("DP-3", false, false, 0, 0, 800, 600, "1.0") + "," +
           Output("DP-1", true, false, 0, 300, 1920, 1080, "1.0", "270") + "]");
    const std::vector<platform::Monitor> expected = {{"DP-1", {0, 300, 1080, 1920}, false},
                                                     {"DP-2", {1920, 0, 1366, 768}, true}};
    EXPECT_EQ(platform::CreateDesktop("sway")->MonitorsForChange(), expected);
}

// No answer from sway (or nothing active): the X display answers instead.
TEST_F(SwayScreenTest, WithoutAnAnswerTheNextSourceAnswers) {
    for (const QByteArray& outputs :
         {QByteArray(), QByteArray("not json"),
          "[" + Output("DP-1", false, false, 0, 0, 800, 600, "1.0") + "]"}) {
        QFile::remove(answer);
        if (!outputs.isEmpty()) Answer(outputs);
        EXPECT_EQ(platform::PrimaryScreenArea(), (platform::ScreenArea{0, 0, 320, 240}))
            << outputs.toStdString();
    }
}

// The real sway, headless, with outputs whose scale and rotation make their logical size
// differ from their mode. sway refuses to run as root: then it runs as "nobody".
class RealSwayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        if (geteuid() == 0) {
            ASSERT_EQ(chown(QFile::encodeName(runtime.path()).constData(), testsupport::kNobody,
                            testsupport::kNobody),
                      0);
        }
        const QString config = runtime.path() + "/config";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("output HEADLESS-1 mode 1366x768 scale 1.5\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);

        const QString socket = runtime.path() + "/ipc.sock";
        QProcessEnvironment environment;
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        environment.insert("HOME", runtime.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("SWAYSOCK", socket);
        environment.insert("WLR_BACKENDS", "headless");
        environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        environment.insert("WLR_RENDERER", "pixman");
        sway.setProcessEnvironment(environment);
        QStringList command = {"sway", "-c", config};
        if (geteuid() == 0) {
            command = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command;
            sway.start("setpriv", command);
        } else {
            sway.start(command.takeFirst(), command);
        }
        ASSERT_TRUE(sway.waitForStarted(10000)) << "sway is missing";
        qputenv("SWAYSOCK", QFile::encodeName(socket));
        const auto answers = [] { return Swaymsg({"-t", "get_outputs"}); };
        ASSERT_TRUE(testsupport::WaitFor(answers, std::chrono::seconds(20)))
            << sway.readAllStandardError().toStdString();
    }
    void TearDown() override {
        qunsetenv("SWAYSOCK");
        sway.terminate();
        if (!sway.waitForFinished(5000)) sway.kill();
        sway.waitForFinished(5000);
    }

    static bool Swaymsg(const QStringList& arguments) {
        QProcess swaymsg;
        swaymsg.start("swaymsg", arguments);
        return swaymsg.waitForFinished(10000) && swaymsg.exitCode() == 0;
    }

    QTemporaryDir runtime;
    QProcess sway;
};

TEST_F(RealSwayTest, FocusedOutputsPhysicalSize) {
    // Qt sees 911 × 512 logical pixels at 1.5, which came back as 1367 × 768.
    EXPECT_EQ(platform::PrimaryScreenArea(), (platform::ScreenArea{0, 0, 1366, 768}));

    ASSERT_TRUE(Swaymsg({"create_output"}));
    ASSERT_TRUE(Swaymsg({"output", "HEADLESS-2", "mode", "1600x900", "transform", "90"}));
    ASSERT_TRUE(Swaymsg({"focus", "output", "HEADLESS-2"}));
    const platform::ScreenArea turned = platform::PrimaryScreenArea();
    EXPECT_EQ(turned.width, 900);
    EXPECT_EQ(turned.height, 1600);
    EXPECT_GE(turned.left, 900) << "right of the first output";
}

}  // namespace
