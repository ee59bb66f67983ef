// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of a program with the single-instance layers, started as real processes on a
// virtual display with a window manager.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/QtPrinting.h"
#include "support/UnixSocket.h"
#include "support/Unprivileged.h"
#include "support/XDisplay.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using testsupport::WaitFor;

namespace {

QString RunTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One virtual display with openbox for the whole suite.
class Display {
  public:
    static bool ToolsPresent() {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
        }
        return true;
    }

    // Empty on success, else what failed.
    QString Start() {
        name_ = testsupport::StartXvfb(xvfb_);
        if (name_.isEmpty()) return "Xvfb did not start";
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("DISPLAY", name_);
        openbox_.setProcessEnvironment(environment_);
        openbox_.start("openbox", {"--sm-disable"});
        const bool managed = WaitFor([&] {
            return RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, environment_)
                .contains("window id");
        });
        return managed ? QString() : "openbox did not start";
    }
    ~Display() {
        for (QProcess* process : {&openbox_, &xvfb_}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    QProcessEnvironment Environment() const { return environment_; }

  private:
    QProcess xvfb_;
    QProcess openbox_;
    QString name_;
    QProcessEnvironment environment_;
};

Display* display = nullptr;
QString displayFailure;

class InstanceProcessTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!Display::ToolsPresent()) return;
        display = new Display;
        displayFailure = display->Start();
    }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }

    void SetUp() override {
        if (!display) GTEST_SKIP() << "Xvfb, openbox, xdotool or xprop is missing";
        ASSERT_TRUE(displayFailure.isEmpty()) << displayFailure.toStdString();
        ASSERT_TRUE(root_.isValid());
        QDir().mkpath(root_.filePath("run"));
        QFile::setPermissions(root_.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program_ = CopyProgram(root_.filePath("my programs"));
        environment_ = display->Environment();
        environment_.insert("QT_QPA_PLATFORM", "xcb");
        environment_.insert("XDG_RUNTIME_DIR", root_.filePath("run"));
        environment_.insert("HOME", root_.path());
        environment_.insert("XDG_CONFIG_HOME", root_.filePath("config"));
        environment_.remove("XDG_STATE_HOME");
        environment_.insert("TMPDIR", root_.filePath("tmp"));
        QDir().mkpath(root_.filePath("tmp"));
        environment_.insert("MOTIVKARUSSELL_DESKTOP", "x11");
        testsupport::GermanInterface(environment_);
        environment_.insert("MK_TESTAPP_LOG", root_.filePath("log"));
        channelFolder_ = root_.filePath("run");
    }

    void TearDown() override {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QString CopyProgram(const QString& folder, const QString& original = INSTANCE_TESTAPP) {
        QDir().mkpath(folder);
        const QString copy = folder + "/" + QFileInfo(original).fileName();
        EXPECT_TRUE(QFile::copy(original, copy));
        return copy;
    }

    QProcess* Start(const QString& program, const QStringList& arguments = {},
                    const QString& handler = "refuse") {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = environment_;
        environment.insert("MK_TESTAPP_HANDLER", handler);
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

    // The window id the copy prints once its event loop runs.
    static QString WaitReady(QProcess* process) {
        QString line;
        WaitFor([&] {
            process->waitForReadyRead(50);
            if (process->canReadLine()) line = QString::fromLatin1(process->readLine()).trimmed();
            return line.startsWith("ready ") || process->state() != QProcess::Running;
        });
        return line.mid(6);
    }

    static bool EndsWithZero(QProcess* process, int milliseconds) {
        return process->waitForFinished(milliseconds) &&
               process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

    static bool StillRunning(QProcess* process) {
        return !process->waitForFinished(300) && process->state() == QProcess::Running;
    }

    QStringList Sockets() const {
        return QDir(channelFolder_).entryList({"*.socket"}, QDir::System);
    }

    QString SocketPath() const {
        const QStringList sockets = Sockets();
        return sockets.size() == 1 ? channelFolder_ + "/" + sockets.front() : QString();
    }

    QStringList LogLines() const {
        QFile file(root_.filePath("log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString ActiveWindow() const {
        return RunTool("xdotool", {"getactivewindow"}, display->Environment());
    }

    QTemporaryDir root_;
    QProcessEnvironment environment_;  // of the copies started
    QString channelFolder_;            // where the copies meet
    QString program_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// A refused copy ends before the new copy's own wait for an answer (5 s) could run out,
// with room for a slow start on a loaded machine.
constexpr int kRefusedWithin = 4500;

TEST_F(InstanceProcessTest, CopyUnderAnotherPathRunsBeside) {
    QProcess* first = Start(program_);
    ASSERT_FALSE(WaitReady(first).isEmpty());
    QProcess* other = Start(CopyProgram(root_.filePath("elsewhere")));
    EXPECT_FALSE(WaitReady(other).isEmpty());
    EXPECT_TRUE(StillRunning(other));
    EXPECT_EQ(Sockets().size(), 2);
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(InstanceProcessTest, StartAfterACrashRunsAndServes) {
    QProcess* first = Start(program_);
    ASSERT_FALSE(WaitReady(first).isEmpty());
    ::kill(pid_t(first->processId()), SIGKILL);
    first->waitForFinished(5000);
    ASSERT_EQ(Sockets().size(), 1);  // left behind

    QProcess* next = Start(program_);
    EXPECT_FALSE(WaitReady(next).isEmpty());
    EXPECT_TRUE(StillRunning(next));
    QProcess* third = Start(program_);
    EXPECT_TRUE(EndsWithZero(third, kRefusedWithin));
    EXPECT_TRUE(StillRunning(next));
}

TEST_F(InstanceProcessTest, FiveStartedAtOnceLeaveExactlyOne) {
    std::vector<QProcess*> copies;
    for (int i = 0; i < 5; ++i) copies.push_back(Start(program_));
    const auto ended = [&] {
        return std::count_if(copies.begin(), copies.end(),
                             [](QProcess* copy) { return copy->state() == QProcess::NotRunning; });
    };
    EXPECT_TRUE(WaitFor([&] {
        for (QProcess* copy : copies) copy->waitForFinished(10);
        return ended() == 4;
    }));
    EXPECT_FALSE(WaitFor(
        [&] {
            for (QProcess* copy : copies) copy->waitForFinished(10);
            return ended() > 4;
        },
        1000ms));
    int running = 0;
    for (QProcess* copy : copies) {
        if (copy->state() == QProcess::Running) {
            ++running;
        } else {
            EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(copy->exitCode(), 0);
        }
    }
    EXPECT_EQ(running, 1);
}

TEST_F(InstanceProcessTest, RefusalBringsTheWindowToTheFrontAlsoFromMinimised) {
    QProcess* first = Start(program_);
    const QString window = WaitReady(first);
    ASSERT_FALSE(window.isEmpty());
    QProcess* other = Start(CopyProgram(root_.filePath("elsewhere")));
    const QString otherWindow = WaitReady(other);
    ASSERT_FALSE(otherWindow.isEmpty());

    RunTool("xdotool", {"windowactivate", "--sync", otherWindow}, display->Environment());
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == otherWindow; }));
    EXPECT_TRUE(EndsWithZero(Start(program_), kRefusedWithin));
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == window; }, 5000ms))
        << "active: " << ActiveWindow().toStdString();

    RunTool("xdotool", {"windowminimize", "--sync", window}, display->Environment());
    RunTool("xdotool", {"windowactivate", "--sync", otherWindow}, display->Environment());
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == otherWindow; }));
    EXPECT_TRUE(EndsWithZero(Start(program_), kRefusedWithin));
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == window; }, 5000ms))
        << "active: " << ActiveWindow().toStdString() << " W " << window.toStdString() << " "
        << RunTool("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"}, display->Environment())
               .toStdString();
    EXPECT_TRUE(RunTool("xdotool", {"search", "--onlyvisible", "--name", "instance-testapp"},
                        display->Environment())
                    .split('\n')
                    .contains(window));
}

TEST_F(InstanceProcessTest, AllowedCopiesRunOn) {
    for (const QString handler : {"allow", "nocomponent"}) {
        SCOPED_TRACE(handler.toStdString());
        QProcess* first = Start(program_, {}, handler);
        ASSERT_FALSE(WaitReady(first).isEmpty());
        QProcess* second = Start(program_, {}, handler);
        EXPECT_FALSE(WaitReady(second).isEmpty());
        EXPECT_TRUE(StillRunning(second));
        TearDown();
        processes_.clear();
    }
}

std::string SendRaw(const QString& socketPath, const std::string& bytes) {
    const int fd = testsupport::ConnectUnixSocket(QFile::encodeName(socketPath).toStdString());
    if (fd < 0) return "no connection";
    timeval timeout{8, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[64];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, got);
    close(fd);
    return reply;
}

// Connections that say nothing and stay open while the object lives.
class HeldConnections {
  public:
    HeldConnections(const QString& socketPath, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd =
                testsupport::ConnectUnixSocket(QFile::encodeName(socketPath).toStdString());
            if (fd < 0) continue;
            fds_.push_back(fd);
        }
    }
    ~HeldConnections() {
        for (const int fd : fds_) close(fd);
    }
    int Open() const { return int(fds_.size()); }

  private:
    std::vector<int> fds_;
};

// Whatever the running copy meets before or during the hand-over, a second start of the
// same program ends with exit code 0 and the running copy runs on.
TEST_F(InstanceProcessTest, SecondStartEndsAndTheRunningCopyRunsOn) {
    std::unique_ptr<HeldConnections> held;
    const std::string header100 = std::string("\x01\0\0\0\x64\0\0\0", 8);
    const std::string huge = std::string("\x01\0\0\0\xff\xff\xff\xff", 8);
    const struct {
        const char* what;
        const char* handler;                          // the running copy's
        std::function<void(QProcess* first)> before;  // the second start
        QStringList arguments;                        // of the second start
        int within;
        std::function<void(qint64 secondId)> expectLog;
    } cases[] = {
        {"a plain hand-over",
         "refuse",
         {},
         {"-auto"},
         kRefusedWithin,
         [&](qint64 secondId) {
             EXPECT_EQ(LogLines(), QStringList({QString("pid=%1 count=2").arg(secondId),
                                                "item=" + program_, "item=-auto"}));
         }},
        {"hostile clients got nothing before",
         "refuse",
         [&](QProcess* first) {
             ASSERT_EQ(Sockets().size(), 1);
             const QString socketPath = SocketPath();
             for (const std::string& bytes :
                  {std::string("garbage"), header100 + "short", huge + "x"}) {
                 EXPECT_EQ(SendRaw(socketPath, bytes), "");
             }
             EXPECT_TRUE(StillRunning(first));
         },
         {},
         kRefusedWithin,
         // The one proper hand-over: its header and one item.
         [&](qint64) { EXPECT_EQ(LogLines().size(), 2); }},
        {"40 idle connections held",
         "refuse",
         [&](QProcess*) {
             held = std::make_unique<HeldConnections>(SocketPath(), 40);
             ASSERT_EQ(held->Open(), 40);
         },
         {"-next"},
         kRefusedWithin,
         [&](qint64 secondId) {
             EXPECT_EQ(LogLines().value(0), QString("pid=%1 count=2").arg(secondId));
         }},
        {"the running copy's handler fails", "throw", {}, {}, kRefusedWithin, {}},
        // The handler blocks for 8 s: the second start gets no answer in time.
        {"the running copy's handler hangs", "hang", {}, {}, 15000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess* first = Start(program_, {}, c.handler);
        ASSERT_FALSE(WaitReady(first).isEmpty());
        if (c.before) c.before(first);
        if (HasFatalFailure()) return;
        QProcess* second = Start(program_, c.arguments);
        const qint64 secondId = second->processId();
        EXPECT_TRUE(EndsWithZero(second, c.within));
        EXPECT_TRUE(StillRunning(first));
        if (c.expectLog) c.expectLog(secondId);
        held.reset();
        TearDown();
        processes_.clear();
        QFile::remove(root_.filePath("log"));
    }
}

}  // namespace

#ifdef MOTIVKARUSSELL_PROGRAM

// The same with the program itself, which holds the component without a handler.
class ProgramProcessTest : public InstanceProcessTest {
  protected:
    void SetUp() override {
        InstanceProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program_ = CopyProgram(root_.filePath("my programs"), MOTIVKARUSSELL_PROGRAM);
    }

    // The copy answers hand-overs once its event loop runs; a probe that it refuses
    // changes nothing in it.
    bool WaitServing(QProcess* process) {
        return WaitFor([&] {
                   if (process->state() != QProcess::Running) return true;
                   return SendRaw(SocketPath(), std::string("\x01\0\0\0\x02\0\0\0x\0", 10)) ==
                          std::string("\x81\0\x86\xda", 4);
               }) &&
               process->state() == QProcess::Running;
    }

    QString VisibleWindows() const {
        return RunTool("xdotool", {"search", "--onlyvisible", "--name", "."},
                       display->Environment());
    }

    QString AutostartEntry() const {
        return root_.filePath("config/autostart/motivkarussell.desktop");
    }
};

TEST_F(ProgramProcessTest, SecondStartEndsAndChangesNothingInTheFirst) {
    QProcess* first = Start(program_, {"-show"});
    ASSERT_TRUE(WaitServing(first));
    // The comparison starts from the first copy's window.
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows().isEmpty(); }));
    const QString windowsBefore = VisibleWindows();
    EXPECT_TRUE(EndsWithZero(Start(program_, {"-auto"}), kRefusedWithin));
    EXPECT_TRUE(StillRunning(first));
    EXPECT_EQ(VisibleWindows(), windowsBefore);
}

// A start without a command is the menu entry's: it looks for the program as "-show" does.
TEST_F(ProgramProcessTest,
       ShowOrAPlainStartBringsTheWindowToTheFrontWhereOtherStartsLeaveItBehind) {
    QProcess* first = Start(program_, {"-show"});
    ASSERT_TRUE(WaitServing(first));
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Einstellungen "},
                         display->Environment());
        return !window.isEmpty();
    }));
    const QString otherWindow = WaitReady(Start(CopyProgram(root_.filePath("elsewhere"))));
    ASSERT_FALSE(otherWindow.isEmpty());
    const auto activateOther = [&] {
        RunTool("xdotool", {"windowactivate", "--sync", otherWindow}, display->Environment());
        return WaitFor([&] { return ActiveWindow() == otherWindow; });
    };
    ASSERT_TRUE(activateOther());

    for (const QStringList& arguments : {QStringList{"-auto"}, QStringList{"-next"}}) {
        EXPECT_TRUE(EndsWithZero(Start(program_, arguments), kRefusedWithin));
    }
    EXPECT_FALSE(WaitFor([&] { return ActiveWindow() != otherWindow; }, 1500ms));
    for (const QStringList& arguments : {QStringList{"-show"}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ASSERT_TRUE(activateOther());
        EXPECT_TRUE(EndsWithZero(Start(program_, arguments), kRefusedWithin));
        EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == window; }, 5000ms))
            << "active: " << ActiveWindow().toStdString();
    }
    EXPECT_TRUE(StillRunning(first));
}

TEST_F(ProgramProcessTest, CopyUnderAnotherPathRunsBeside) {
    QProcess* first = Start(program_);
    ASSERT_TRUE(WaitServing(first));
    QProcess* other = Start(CopyProgram(root_.filePath("elsewhere"), MOTIVKARUSSELL_PROGRAM));
    EXPECT_TRUE(WaitFor([&] { return Sockets().size() == 2; }));
    EXPECT_TRUE(StillRunning(other));
    EXPECT_TRUE(StillRunning(first));
}

TEST_F(ProgramProcessTest, StartAfterACrashRuns) {
    QProcess* first = Start(program_);
    ASSERT_TRUE(WaitServing(first));
    ::kill(pid_t(first->processId()), SIGKILL);
    first->waitForFinished(5000);
    QProcess* next = Start(program_);
    EXPECT_TRUE(WaitServing(next));
    EXPECT_TRUE(EndsWithZero(Start(program_), kRefusedWithin));
    EXPECT_TRUE(StillRunning(next));
}

TEST_F(ProgramProcessTest, FiveStartedAtOnceLeaveExactlyOne) {
    std::vector<QProcess*> copies;
    for (int i = 0; i < 5; ++i) copies.push_back(Start(program_));
    const auto running = [&] {
        for (QProcess* copy : copies) copy->waitForFinished(10);
        return std::count_if(copies.begin(), copies.end(),
                             [](QProcess* copy) { return copy->state() == QProcess::Running; });
    };
    EXPECT_TRUE(WaitFor([&] { return running() == 1; }, 20000ms));
    EXPECT_FALSE(WaitFor([&] { return running() != 1; }, 1000ms));
    for (QProcess* copy : copies) {
        if (copy->state() == QProcess::Running) continue;
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy->exitCode(), 0);
    }
}

TEST_F(ProgramProcessTest, RegSwitchCreatesTheAutostartEntryAndStartUpGoesOn) {
    const struct {
        QStringList arguments;
        bool creates;
    } cases[] = {{{"-REG"}, true},
                 {{"-Reg"}, true},
                 {{"-reg", "x"}, false},
                 // Options Qt takes for itself are arguments the user gave all the same.
                 {{"-reg", "-reverse"}, false},
                 {{"-style", "fusion", "-reg"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QFile::remove(AutostartEntry());
        QProcess* copy = Start(program_, c.arguments);
        EXPECT_TRUE(WaitServing(copy));
        EXPECT_EQ(QFile::exists(AutostartEntry()), c.creates);
        copy->terminate();
        copy->waitForFinished(10000);
        processes_.clear();
    }
    QFile entry(AutostartEntry());
    QProcess* copy = Start(program_, {"-Reg"});
    ASSERT_TRUE(WaitServing(copy));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("\nExec=\"" + program_ + "\" -auto\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nPath=" + root_.filePath("my programs") + "/\n"));
}

// A copy that holds the lock keeps every later start out, whatever its socket does; the
// wait for it is bounded (a frozen copy costs the new one its wait for an answer, 5 s).
TEST_F(ProgramProcessTest, SecondStartNeverRunsBesideTheLockHolder) {
    std::unique_ptr<HeldConnections> held;
    const struct {
        const char* what;
        std::function<void(QProcess* first)> disturb;
        std::function<void(QProcess* first)> restore;
        int within;
    } cases[] = {
        {"40 idle connections held",
         [&](QProcess*) { held = std::make_unique<HeldConnections>(SocketPath(), 40); },
         [&](QProcess*) { held.reset(); }, kRefusedWithin},
        {"frozen with SIGSTOP", [](QProcess* first) { ::kill(pid_t(first->processId()), SIGSTOP); },
         [](QProcess* first) { ::kill(pid_t(first->processId()), SIGCONT); }, 15000},
        {"its socket removed", [&](QProcess*) { ASSERT_TRUE(QFile::remove(SocketPath())); },
         [](QProcess*) {}, kRefusedWithin + 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess* first = Start(program_);
        ASSERT_TRUE(WaitServing(first));
        c.disturb(first);
        EXPECT_TRUE(EndsWithZero(Start(program_), c.within));
        c.restore(first);
        EXPECT_TRUE(StillRunning(first));
        TearDown();
        processes_.clear();
    }
}

// Without a usable runtime folder the copies meet in the user's state folder; a folder
// under the temporary folder that another user prepared has no say.
TEST_F(ProgramProcessTest, WithoutARuntimeFolderOneCopyStillRuns) {
    const QString planted = root_.filePath("tmp/motivkarussell-" + QString::number(getuid()));
    ASSERT_TRUE(QDir().mkpath(planted));
    if (getuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(planted).constData(), testsupport::kNobody,
                        testsupport::kNobody),
                  0);
    }
    ASSERT_EQ(chmod(QFile::encodeName(planted).constData(), 0777), 0);
    const QString state = root_.filePath(".local/state/motivkarussell");
    const QString open = root_.filePath("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0755), 0);
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString folder;
    } cases[] = {
        {"unset", [&] { environment_.remove("XDG_RUNTIME_DIR"); }, state},
        {"open to others", [&] { environment_.insert("XDG_RUNTIME_DIR", open); }, state},
        // Qt would create it later on; the copies must agree from the start.
        {"missing", [&] { environment_.insert("XDG_RUNTIME_DIR", root_.filePath("gone")); },
         root_.filePath("gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        channelFolder_ = c.folder;
        QProcess* first = Start(program_);
        ASSERT_TRUE(WaitServing(first));
        EXPECT_TRUE(EndsWithZero(Start(program_, {"-auto"}), kRefusedWithin));
        EXPECT_TRUE(StillRunning(first));
        EXPECT_EQ(Sockets().size(), 1);
        EXPECT_TRUE(QDir(planted).isEmpty());
        TearDown();
        processes_.clear();
    }
}

TEST_F(ProgramProcessTest, NoUsableFolderForTheCheckIsAnErrorNotAnUncheckedRun) {
    environment_.remove("XDG_RUNTIME_DIR");
    QFile blocker(root_.filePath(".local/state/motivkarussell"));
    ASSERT_TRUE(QDir().mkpath(root_.filePath(".local/state")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess* copy = Start(program_);
    QString box;
    ASSERT_TRUE(WaitFor([&] {
        box = RunTool("xdotool", {"search", "--onlyvisible", "--name", "Motivkarussell"},
                      display->Environment());
        return !box.isEmpty() || copy->state() != QProcess::Running;
    }));
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    EXPECT_FALSE(QFile::exists(root_.filePath("my programs/motivkarussell.ini")));
    RunTool("xdotool", {"windowactivate", "--sync", box.section('\n', 0, 0), "key", "Return"},
            display->Environment());
    ASSERT_TRUE(copy->waitForFinished(10000));
    EXPECT_EQ(copy->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(copy->readAllStandardError())
                    .contains(root_.filePath(".local/state/motivkarussell")));
}

#endif
