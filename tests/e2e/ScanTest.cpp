// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up scan on the real file system, watched under strace.
#include "ProgramFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

#include <filesystem>
#include <string>

namespace e2e {
namespace {

// The program under strace: the syscalls named are logged to log, with the thread that
// made them, and each statfs, which the scan makes once a folder, is held back by delayUs,
// as a share that answers slowly would. Returns the program's own process id.
pid_t StartTracedProgram(QProcess& strace, const QProcessEnvironment& environment,
                         const QString& program, const QString& syscalls, const QString& log,
                         int delayUs = 0) {
    QStringList arguments{"-f", "-qq", "--seccomp-bpf", "-o", log, "-e", "trace=" + syscalls};
    if (delayUs > 0) arguments << "-e" << QString("inject=statfs:delay_exit=%1").arg(delayUs);
    strace.setProcessEnvironment(environment);
    strace.setProcessChannelMode(QProcess::ForwardedChannels);
    strace.start("strace", arguments << "--" << program);
    if (!strace.waitForStarted(10000)) return 0;
    pid_t traced = 0;
    WaitFor([&] {
        traced = Output("pgrep", {"-P", QString::number(strace.processId())}).toInt();
        return traced > 0;
    });
    return traced;
}

// Whether the process runs a thread of this name.
bool HasThread(pid_t process, const QString& name) {
    const QString tasks = QString("/proc/%1/task").arg(process);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (FileBytes(tasks + '/' + task + "/comm").trimmed() == name) return true;
    }
    return false;
}

// Twenty levels under top, each with a picture and two links to the next: a million paths.
void TreeOfLinksToLinks(const std::filesystem::path& top) {
    namespace fs = std::filesystem;
    constexpr int kLevels = 20;
    for (int n = 0; n < kLevels; ++n) {
        const fs::path level = top / ("level" + std::to_string(n));
        fs::create_directories(level);
        WriteFile(level / ("picture" + std::to_string(n) + ".png"));
        if (n + 1 == kLevels) break;
        for (const char* link : {"one", "two"})
            fs::create_directory_symlink("../level" + std::to_string(n + 1), level / link);
    }
}

// A start-up scan of a tree of links to links on a slow share, 3 s in: SIGTERM and "-quit"
// from another start end the program within 2 s. The cut-short scan saves nothing, the old
// list file keeps its bytes, and the settings are saved as at any end.
TEST_F(Program, EndsWithinTwoSecondsDuringTheStartUpScan) {
    const std::filesystem::path tree = (root_.path() + "/tree").toStdString();
    TreeOfLinksToLinks(tree);
    const QByteArray oldList = "/somewhere/old.png\r\n";
    for (const QString ending : {"SIGTERM", "-quit"}) {
        SCOPED_TRACE(ending.toStdString());
        WriteSettings("Optionen=0\r\nverzeichnis=" + QByteArray((tree / "level0").c_str()) +
                      "\r\n");
        WriteAll(ListFile(), oldList);
        QProcess strace;
        const pid_t traced = StartTracedProgram(strace, environment_, bin_ + "motivkarussell",
                                                "statfs", "/dev/null", 400000);
        ASSERT_GT(traced, 0);
        // Under strace on a loaded machine the program once took over 15 s to reach its scan.
        ASSERT_TRUE(WaitFor([&] { return HasThread(traced, "scan"); }, 60s));
        QThread::sleep(3);  // the case itself: an end 3 s into the scan
        ASSERT_TRUE(HasThread(traced, "scan")) << "the scan ended before the test could end it";
        QFile::remove(SettingsFile());
        QElapsedTimer clock;
        clock.start();
        if (ending == "SIGTERM") {
            ::kill(traced, SIGTERM);
        } else {
            EXPECT_EQ(RunAgain({"-quit"}), 0);
        }
        EXPECT_TRUE(strace.waitForFinished(20000));
        EXPECT_LE(clock.elapsed(), 2000);
        RecordProperty(("ms after " + ending).toStdString(), int(clock.elapsed()));
        EXPECT_EQ(FileBytes(ListFile()), oldList);
        EXPECT_TRUE(FileBytes(SettingsFile()).endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
    }
}

// A folder of "/" is searched everywhere but in the kernel's file systems: the scan's
// thread turns /proc and /sys away by their type without opening them or any folder below.
TEST_F(Program, ScanOfTheRootOpensNothingUnderProcOrSys) {
    WriteSettings("Optionen=0\r\nverzeichnis=/\r\n");
    const QString log = root_.path() + "/strace.log";
    QProcess strace;
    const pid_t traced = StartTracedProgram(strace, environment_, bin_ + "motivkarussell",
                                            "openat,open,openat2,statfs", log);
    ASSERT_GT(traced, 0);
    // The list file is written once the scan is done.
    ASSERT_TRUE(WaitFor([this] { return QFile::exists(ListFile()); }, 600s));
    ::kill(traced, SIGTERM);
    ASSERT_TRUE(strace.waitForFinished(20000));

    const QStringList lines = QString::fromUtf8(FileBytes(log)).split('\n');
    static const QRegularExpression rootOfTheScan(R"(^(\d+) +statfs\("/", )");
    QString scanThread;
    for (const QString& line : lines) {
        if (const auto match = rootOfTheScan.match(line); match.hasMatch()) {
            scanThread = match.captured(1);
            break;
        }
    }
    ASSERT_FALSE(scanThread.isEmpty());
    QStringList kernelOpened;
    QStringList kernelMet;
    // Folders only: glibc's malloc reads /proc/sys/vm/overcommit_memory once in a new thread.
    static const QRegularExpression opened(
        R"(^(\d+) +open(at2?)?\([^"]*"/(proc|sys)(/[^"]*)?".*O_DIRECTORY)");
    static const QRegularExpression met(R"(^(\d+) +statfs\("/(proc|sys)/")");
    for (const QString& line : lines) {
        if (const auto match = opened.match(line);
            match.hasMatch() && match.captured(1) == scanThread)
            kernelOpened << line;
        if (const auto match = met.match(line); match.hasMatch() && match.captured(1) == scanThread)
            kernelMet << match.captured(2);
    }
    EXPECT_TRUE(kernelOpened.isEmpty()) << kernelOpened.join('\n').toStdString();
    kernelMet.removeDuplicates();
    kernelMet.sort();
    EXPECT_EQ(kernelMet, QStringList({"proc", "sys"}));
}

}  // namespace
}  // namespace e2e
