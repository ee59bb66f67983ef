// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <stdexcept>

#include <QThread>
#include <QTimer>

#include <atomic>

#include "carousel/Carousel.h"
#include "carousel/Failure.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "support/QtPrinting.h"
#include "support/RunEvents.h"
#include "support/TestFiles.h"

namespace {

// The core alone: its settings and pictures in a temporary folder, the desktop replaced by
// a record of what it was asked to show.
class CarouselTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        settings_ = root_.path() + "/settings/";
        pictures_ = root_.path() + "/Pictures/";
        QDir().mkpath(settings_);
        QDir().mkpath(pictures_);
        AppPathSet paths;
        paths.SettingsFolder = settings_;
        paths.SettingsFile = SettingsFile();
        paths.PicturesFolder = pictures_;
        SetAppPathsForTesting(paths);
    }

    CarouselServices Services() {
        CarouselServices services;
        services.ApplyWallpaper = [this](const QString& file, quint32, int, int) {
            if (failure_) throw std::runtime_error(failure_->toStdString());
            applied_ << file;
        };
        services.ShowBalloon = [this](const QString& text) { balloons_ << text; };
        services.RandomBelow = [](int) { return 0; };
        return services;
    }

    QString SettingsFile() const { return settings_ + "motivkarussell.ini"; }

    QString Picture(const QString& name) {
        QFile file(pictures_ + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return pictures_ + name;
    }

    void WriteSettings(const QByteArray& windowKeys) {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n" + windowKeys +
                   "\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
    }

    QByteArray SettingsBytes() const {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root_;
    QString settings_;
    QString pictures_;
    QStringList applied_;
    QStringList balloons_;
    std::optional<QString> failure_;
};

// The first change needs nothing but the core: this program has no QGuiApplication.
TEST_F(CarouselTest, RunModesAtStartChangeWithoutAnyWindowSystem) {
    const QString a = Picture("a.jpg");
    const QString b = Picture("b.jpg");
    const struct {
        QByteArray keys;
        qsizetype changes;
        bool timerOn;
    } cases[] = {
        {"Optionen=0\r\nMinuten=5\r\n", 0, false},
        {"Optionen=1\r\nSequentiell=1\r\n", 1, false},
        {"Optionen=2\r\nSequentiell=1\r\n", 1, true},
        {"Optionen=3\r\nSequentiell=1\r\nMinuten=5\r\n", 1, true},
        {"Optionen=3\r\nMinuten=0\r\n", 1, false},
        {"Optionen=-1\r\n", 0, false},
    };
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        applied_.clear();
        WriteSettings(c.keys + "verzeichnis=" + pictures_.toUtf8() + "\r\n");
        QFile::remove(settings_ + "Wallpaper.list");
        Carousel core(Services());
        core.Start();
        EXPECT_EQ(applied_.size(), c.changes);
        if (c.changes) {
            EXPECT_EQ(applied_.first(), core.Lastname());
        }
        EXPECT_EQ(core.Timer().Enabled(), c.timerOn);
        QStringList listed = core.Dateiliste().Items();
        listed.sort();
        EXPECT_EQ(listed, QStringList({a, b}));
    }
}

// The saved file is what the window's first save has always written, without a window.
TEST_F(CarouselTest, SaveWithoutWindowWritesTheWholeSettingsFile) {
    Carousel core(Services());
    core.Start();
    core.SaveAllSettings();
    const QByteArray expected =
        "[Hintergrund]\r\nFarbe=0\r\n\r\n"
        "[LastNum]\r\nIndex=0\r\n\r\n"
        "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=-1\r\nbildoptionen=1\r\n"
        "strecken=1\r\nusedateiliste=1\r\nverzeichnis=" +
        pictures_.toUtf8() +
        "\r\nfilter=*.jpg;*.jpeg;*.png\r\nMinuten=0\r\nQuietmode=1\r\nSequentiell=0\r\n"
        "Sortieren=0\r\nMenzeigen2=0\r\nletztesbild1=0\r\n"
        "DateinamedesletztenBildesindieZwischenablage1=0\r\nMenzeigen1=0\r\n"
        "RscanBildervzeichnis1=0\r\nHintergrundfarbesetzen1=0\r\n"
        "VerknpfungInsAutostartmen1=0\r\nHilfe1=0\r\nInfo2=0\r\nBeenden2=0\r\n"
        "Width=372\r\nHeight=504\r\nLeft=0\r\nTop=0\r\n\r\n"
        "[Check]\r\nWroteSuccesful=1\r\n\r\n";
    EXPECT_EQ(SettingsBytes(), expected);
    // A second run reads back what it wrote and writes the same bytes again.
    Carousel second(Services());
    second.Start();
    second.SaveAllSettings();
    EXPECT_EQ(SettingsBytes(), expected);
}

// A save that a kill cut short left its new file; the next start removes it, and only it.
TEST_F(CarouselTest, StartRemovesTheNewFilesOfSavesThatWereCutShort) {
    QString stale;
    {
        // A name as this process gives its own new files, moved to an earlier boot: its
        // writer is surely gone.
        SaveFile open(settings_ + "Wallpaper.list");
        ASSERT_TRUE(open.open());
        const QStringList names = QDir(settings_).entryList({"Wallpaper.list.new-*"}, QDir::Files);
        ASSERT_EQ(names.size(), 1);
        QStringList fields = names.first().split('-');
        ASSERT_EQ(fields.size(), 5) << names.first().toStdString();
        fields[3][0] = fields[3][0] == '0' ? '1' : '0';
        stale = settings_ + fields.join('-');
    }
    QFile(stale).open(QIODevice::WriteOnly);
    QFile(settings_ + "notes.txt").open(QIODevice::WriteOnly);
    Carousel core(Services());
    core.Start();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(settings_ + "notes.txt"));
}

// While a window is open its controls are the options: each operation asks for them anew.
TEST_F(CarouselTest, OptionsSourceIsAskedBeforeEachChange) {
    Picture("a.jpg");
    Picture("b.jpg");
    Carousel core(Services());
    core.Start();
    CarouselOptions shown = core.Options();
    shown.quietMode = false;
    core.SetOptionsSource([&shown] { return shown; });
    core.Test_Changewallpaper();
    EXPECT_EQ(balloons_, QStringList({"Neues Wallpaper..." + FileNamePart(core.Lastname())}));
    shown.quietMode = true;
    core.Test_Changewallpaper();
    EXPECT_EQ(balloons_.size(), 1);
}

// A scan that runs until it is released or told to stop, on whatever thread runs it.
struct HeldScan {
    std::atomic<bool> released{false};
    std::atomic<int> runs{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> sawStop{false};
    QStringList found;

    BackgroundScan::Work Work() {
        return [this](const QString&, const QString&, StringList& list,
                      const std::atomic<bool>* stop) {
            ++runs;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            while (!released && !*stop) QThread::msleep(5);
            sawStop = stop->load();
            for (const QString& name : found) list.Add(name);
        };
    }
};

// The event loop runs while the folder is read on another thread: a second request for
// the list meanwhile waits for the same scan, and both go on with its result.
TEST_F(CarouselTest, ScanRunsOnAWorkerWhileEventsAreAnswered) {
    HeldScan scan;
    scan.found = {Picture("a.jpg"), Picture("b.jpg")};
    CarouselServices services = Services();
    services.ScanImageList = scan.Work();
    WriteSettings("Optionen=1\r\nSequentiell=1\r\nusedateiliste=0\r\nverzeichnis=" +
                  pictures_.toUtf8() + "\r\n");
    Carousel core(services);
    QList<bool> busy;
    QObject::connect(&core, &Carousel::busyChanged, [&busy](bool on) { busy << on; });
    bool answered = false;
    QTimer::singleShot(0, [&] {
        answered = true;
        EXPECT_EQ(busy, QList<bool>({true}));
        EXPECT_TRUE(core.Dateiliste().IsEmpty());
        QTimer::singleShot(50, [&scan] { scan.released = true; });
        core.Test_Changewallpaper();  // the list is empty: it waits for the scan too
    });
    core.Start();
    EXPECT_TRUE(answered);
    EXPECT_EQ(scan.runs, 1);
    EXPECT_FALSE(scan.onMainThread);
    EXPECT_EQ(busy, QList<bool>({true, false}));
    EXPECT_EQ(core.Dateiliste().Items(), scan.found);
    EXPECT_EQ(applied_.size(), 2);  // the request's change and the start's
    EXPECT_EQ(testsupport::ReadFile((settings_ + "Wallpaper.list").toStdString()),
              (scan.found.join("\r\n") + "\r\n").toStdString());
}

// The end of the program cuts a scan short, at start-up or later: the old list serves on,
// the list file keeps its bytes, the settings are saved, and no scan starts after it.
TEST_F(CarouselTest, ScanCutShortByTheEndLeavesListAndListFileAsTheyWere) {
    const QString a = Picture("a.jpg");
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "rescan");
        HeldScan scan;
        scan.found = {a};
        scan.released = !atStart;
        CarouselServices services = Services();
        services.ScanImageList = scan.Work();
        applied_.clear();
        WriteSettings("Optionen=1\r\nusedateiliste=0\r\nverzeichnis=" + pictures_.toUtf8() +
                      "\r\n");
        const std::filesystem::path listFile = (settings_ + "Wallpaper.list").toStdString();
        testsupport::WriteFile(listFile, "old.jpg\r\n");
        Carousel core(services);
        if (!atStart) {
            core.Start();
            scan.released = false;
        }
        const QStringList listBefore = core.Dateiliste().Items();
        const testsupport::FileState before = testsupport::StateOf(listFile);
        const qsizetype changesBefore = applied_.size();
        QTimer::singleShot(20, [&core] { core.StopScanning(); });
        EXPECT_EQ(FailureOf([&] { atStart ? core.Start() : core.RescanbutClick(); }), std::nullopt);
        EXPECT_TRUE(testsupport::RunEventsUntil([&scan] { return scan.sawStop.load(); }, 5000));
        EXPECT_EQ(applied_.size(), changesBefore);
        EXPECT_EQ(core.Dateiliste().Items(), listBefore);
        QFile::remove(SettingsFile());
        core.SaveAllSettings();
        const testsupport::FileState after = testsupport::StateOf(listFile);
        EXPECT_EQ(after.bytes, before.bytes);
        // A start cut short never had a list: its file is not even written again.
        if (atStart) {
            EXPECT_EQ(after, before);
        }
        EXPECT_TRUE(SettingsBytes().endsWith("[Check]\r\nWroteSuccesful=1\r\n\r\n"));
        const int runs = scan.runs;
        EXPECT_EQ(FailureOf([&] { core.RescanbutClick(); }), std::nullopt);
        EXPECT_EQ(scan.runs, runs);
    }
}

// An error on the worker reaches the one who asked for the scan, as any failure does; the
// list stays as it was.
TEST_F(CarouselTest, ScanThatFailsOnItsWorkerReportsTheErrorAndKeepsTheList) {
    const QString a = Picture("a.jpg");
    bool fail = false;
    CarouselServices services = Services();
    services.ScanImageList = [&fail, a](const QString&, const QString&, StringList& list,
                                        const std::atomic<bool>*) {
        if (fail) throw std::runtime_error("Der Ordner antwortet nicht.");
        list.Add(a);
    };
    Carousel core(services);
    core.Start();
    fail = true;
    EXPECT_EQ(FailureOf([&core] { core.RescanbutClick(); }), "Der Ordner antwortet nicht.");
    EXPECT_EQ(core.Dateiliste().Items(), QStringList({a}));
}

// With the option on, each change asks for the monitors and hands one picture to each; the
// primary's is the last picture, and no name comes back in the change after. Off, or with
// one monitor, the change is today's single picture, and the monitors are not asked.
TEST_F(CarouselTest, EachMonitorGetsAPictureOfItsOwnOnlyWithTheOptionOn) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) Picture(name);
    const struct {
        std::optional<bool> option;
        MonitorOrder monitors;
        qsizetype picturesPerChange;
    } cases[] = {
        {std::nullopt, {3, 1}, 1}, {false, {3, 1}, 1}, {true, {1, 0}, 1},
        {true, {2, 1}, 2},         {true, {2, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option.value_or(false) << " " << c.monitors.count);
        applied_.clear();
        std::vector<QStringList> changes;
        int monitorQueries = 0;
        CarouselServices services = Services();
        services.MonitorsForChange = [&] {
            ++monitorQueries;
            return c.monitors;
        };
        services.ApplyMonitorWallpapers = [&](const QStringList& files, quint32, int, int) {
            changes.push_back(files);
        };
        WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
        Carousel core(services);
        core.Start();
        CarouselOptions options = core.Options();
        options.pictureForEachMonitor = c.option;
        options.sequential = true;
        core.SetOptions(options);
        for (int change = 0; change < 3; ++change) {
            core.Test_Changewallpaper();
            const QStringList shown =
                c.picturesPerChange == 1 ? QStringList{applied_.last()} : changes.back();
            ASSERT_EQ(shown.size(), c.picturesPerChange);
            EXPECT_EQ(core.Lastname(), shown[c.monitors.primary % shown.size()]);
        }
        EXPECT_EQ(monitorQueries, c.option.value_or(false) ? 3 : 0);
        if (c.picturesPerChange == 1) continue;
        // Sequential from the list's start, 1 2 | 3 4 | 0 1: five pictures, two monitors.
        const StringList& list = core.Dateiliste();
        const std::vector<QStringList> expected = {
            {list.At(1), list.At(2)}, {list.At(3), list.At(4)}, {list.At(0), list.At(1)}};
        EXPECT_EQ(changes, expected);
    }
}

// An uncomputable minutes value falls back to ten minutes and says so to whoever shows it.
TEST_F(CarouselTest, UncomputableMinutesFallBackToTenAndAreReported) {
    Picture("a.jpg");
    WriteSettings("Optionen=3\r\nMinuten=1e300\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    Carousel core(Services());
    std::optional<double> reported;
    QObject::connect(&core, &Carousel::optionsChanged,
                     [&](const CarouselOptions& o) { reported = o.minutes; });
    core.Start();
    EXPECT_EQ(core.Timer().Interval(), 600000);
    EXPECT_EQ(reported, 10.0);
}

// Minutes that are no number are reported once, naming the value and the file; the timer
// stays off, as for a missing value, and the change at start still happens.
TEST_F(CarouselTest, UnreadableMinutesAreReportedAndLeaveTheTimerOff) {
    Picture("a.jpg");
    WriteSettings("Optionen=3\r\nMinuten=zehn\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    CarouselServices services = Services();
    QStringList problems;
    services.ReportProblem = [&](const QString& text) { problems << text; };
    Carousel core(services);
    core.Start();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("\"zehn\"")) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(SettingsFile())) << problems[0].toStdString();
    EXPECT_FALSE(core.Timer().Enabled());
    EXPECT_EQ(applied_.size(), 1);
}

// A failing timed change reaches tickFailed; the timer goes on.
TEST_F(CarouselTest, EveryMinutesChangesOnTheRealClockAndReportsFailures) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings("Optionen=3\r\nMinuten=0.01\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    Carousel core(Services());  // the real clock and the real timers
    QStringList failures;
    QObject::connect(&core, &Carousel::tickFailed, [&](const QString& t) { failures << t; });
    core.Start();
    ASSERT_EQ(applied_.size(), 1);
    EXPECT_EQ(core.Timer().Interval(), 600);
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return applied_.size() >= 2; }, 10000));
    failure_ = "kaputt";
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !failures.isEmpty(); }, 10000));
    EXPECT_EQ(failures.first(), "kaputt");
    failure_.reset();
    const qsizetype before = applied_.size();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return applied_.size() > before; }, 10000));
}

// Run mode 2 asks to end the program once its time is up; ending is the caller's business.
TEST_F(CarouselTest, RunModeTwoAsksToEndOnTheRealClock) {
    Picture("a.jpg");
    WriteSettings("Optionen=2\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    CarouselServices services = Services();
    services.EndAfterMs = 300;
    Carousel core(services);
    int endRequests = 0;
    QObject::connect(&core, &Carousel::endRequested, [&] { ++endRequests; });
    core.Start();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return endRequests > 0; }, 10000));
    EXPECT_EQ(applied_.size(), 1);
}

}  // namespace
