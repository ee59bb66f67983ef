// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <deque>
#include <functional>
#include <stdexcept>

#include <QThread>
#include <QTimer>

#include <atomic>

#include "CarouselFixture.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "support/FirstSave.h"
#include "support/QtPrinting.h"
#include "support/RunEvents.h"

namespace {

class CarouselTest : public CarouselFixture {};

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
    const QByteArray expected = testsupport::FirstSaveBytes(pictures_);
    EXPECT_EQ(SettingsBytes(), expected);
    // A second run reads back what it wrote and writes the same bytes again.
    Carousel second(Services());
    second.Start();
    second.SaveAllSettings();
    EXPECT_EQ(SettingsBytes(), expected);
}

// A start that could not read the settings file says so and runs on the defaults; once the
// file can be read again (a share back, a folder in its place gone), no save replaces it
// with them, and none fails, so that the program can still be ended. The next start that
// reads it saves again.
TEST_F(CarouselTest, SettingsUnreadableAtStartAreNeverSavedOverWithTheDefaults) {
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));
    Carousel core(Services());
    EXPECT_THROW(core.Start(), std::runtime_error);

    ASSERT_TRUE(QDir().rmdir(SettingsFile()));
    WriteSettings("Sequentiell=1\r\nfilter=*.png\r\n", 7);
    const QByteArray stored = SettingsBytes();
    core.SaveAllSettings();
    core.SetBackgroundColour(0x00112233);
    EXPECT_TRUE(core.SaveEverythingPossible().isEmpty());
    EXPECT_EQ(SettingsBytes(), stored);

    core.Start();
    core.SetBackgroundColour(0x00112233);
    core.SaveAllSettings();
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "filter"), "*.png");
    EXPECT_EQ(ReadSetting("LastNum", "Index"), "7");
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
        EXPECT_EQ(testsupport::StateOf(listFile), before) << "not written by the scan cut short";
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

// After a rescan the list file holds the list in use: the new list when the folder was
// scanned; the list as it was, written again, when the folder text names no folder, so that
// a file deleted or changed meanwhile is right again.
TEST_F(CarouselTest, RescanLeavesTheListFileHoldingTheListInUse) {
    const QString a = Picture("a.jpg");
    const std::filesystem::path listFile = ListFile().toStdString();
    const struct {
        const char* what;
        QString folder;
        std::optional<std::string> fileBefore;  // none: deleted
        QStringList listed;
    } cases[] = {
        {"a new picture in the folder", pictures_, "old.jpg\r\n", {a, pictures_ + "b.jpg"}},
        {"no such folder, the file deleted", root_.path() + "/gone", std::nullopt, {a}},
        {"no folder text, the file changed", "", "x.jpg\r\n", {a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(pictures_ + "b.jpg");
        WriteSettings("Optionen=0\r\nSortieren=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
        Carousel core(Services());
        core.Start();
        CarouselOptions options = core.Options();
        options.folder = c.folder;
        core.SetOptions(options);
        ASSERT_EQ(core.Dateiliste().Items(), QStringList({a}));
        Picture("b.jpg");
        std::filesystem::remove(listFile);
        if (c.fileBefore) testsupport::WriteFile(listFile, *c.fileBefore);
        EXPECT_EQ(FailureOf([&core] { core.RescanbutClick(); }), std::nullopt);
        EXPECT_EQ(core.Dateiliste().Items(), c.listed);
        EXPECT_EQ(testsupport::ReadFile(listFile), (c.listed.join("\r\n") + "\r\n").toStdString());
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
        {std::nullopt, {3, 1, {}}, 1}, {false, {3, 1, {}}, 1}, {true, {1, 0, {}}, 1},
        {true, {2, 1, {}}, 2},         {true, {2, 0, {}}, 2},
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
        Carousel core(services);
        StartOnPictures(core, [&](CarouselOptions& o) {
            o.pictureForEachMonitor = c.option;
            o.sequential = true;
        });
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

// Three pictures on two monitors: every change gives both monitors a new picture, none on
// both at once, as long as a third picture is there to rotate through.
TEST_F(CarouselTest, ThreePicturesOnTwoMonitorsNeverKeepAMonitorsPicture) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Picture(name);
    std::vector<QStringList> changes;
    CarouselServices services = Services();
    services.MonitorsForChange = [] { return MonitorOrder{2, 0, {"left", "right"}}; };
    services.ApplyMonitorWallpapers = [&](const QStringList& files, quint32, int, int) {
        changes.push_back(files);
    };
    Carousel core(services);
    StartOnPictures(core, [](CarouselOptions& o) {
        o.pictureForEachMonitor = true;
        o.sequential = true;
    });
    for (int change = 0; change < 6; ++change) core.Test_Changewallpaper();
    ASSERT_EQ(changes.size(), 6u);
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(changes[i].size(), 2);
        EXPECT_NE(changes[i][0], changes[i][1]);
        if (i == 0) continue;
        EXPECT_NE(changes[i][0], changes[i - 1][0]);
        EXPECT_NE(changes[i][1], changes[i - 1][1]);
    }
}

// The core hands the generator the whole list as the bound of its first draw.
TEST_F(CarouselTest, RandomChangeDrawsOverTheWholeList) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) Picture(name);
    std::vector<int> bounds;
    CarouselServices services = Services();
    services.RandomBelow = [&bounds](int n) {
        bounds.push_back(n);
        return n - 1;
    };
    Carousel core(services);
    StartOnPictures(core, [](CarouselOptions& o) { o.sequential = false; });
    core.Test_Changewallpaper();
    EXPECT_EQ(bounds, std::vector<int>{4});
    EXPECT_EQ(core.Lastname(), core.Dateiliste().At(3));
}

// After a change of screens the pictures shown are laid out again: no step in the list, no
// balloon, the last picture and the settings file as they were. Each monitor that was there
// keeps its picture, a new one gets the next new picture; when none was there the primary
// keeps the last picture. Without the option the last picture is laid out again alone.
TEST_F(CarouselTest, ScreensChangedLaysTheSamePicturesOutAgainForTheNewMonitors) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) Picture(name);
    // The change at start gives b to L and c to the primary R (sequential, sorted); b alone
    // without the option.
    const MonitorOrder atStart{2, 1, {"L", "R"}};
    const struct {
        const char* what;
        bool option;
        MonitorOrder now;
        QStringList monitorPictures;  // empty: one picture for all
        QString single;
    } cases[] = {
        {"option off, a monitor added", false, {3, 1, {"L", "R", "N"}}, {}, "b.jpg"},
        {"primary moved", true, {2, 0, {"L", "R"}}, {"b.jpg", "c.jpg"}, {}},
        {"a monitor added at the right",
         true,
         {3, 1, {"L", "R", "N"}},
         {"b.jpg", "c.jpg", "d.jpg"},
         {}},
        {"a monitor added at the left",
         true,
         {3, 2, {"N", "L", "R"}},
         {"d.jpg", "b.jpg", "c.jpg"},
         {}},
        {"two monitors added",
         true,
         {4, 1, {"L", "R", "N", "O"}},
         {"b.jpg", "c.jpg", "d.jpg", "e.jpg"},
         {}},
        {"the left one removed", true, {1, 0, {"R"}}, {}, "c.jpg"},
        {"the primary removed", true, {1, 0, {"L"}}, {}, "b.jpg"},
        {"lid closed at a new monitor", true, {1, 0, {"X"}}, {}, "c.jpg"},
        {"all new", true, {2, 1, {"X", "Y"}}, {"d.jpg", "c.jpg"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(QByteArray("Optionen=1\r\nSequentiell=1\r\nSortieren=1\r\nQuietmode=0\r\n") +
                      "EigenesBildJeBildschirm=" + (c.option ? "1" : "0") +
                      "\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
        QFile::remove(settings_ + "Wallpaper.list");
        MonitorOrder monitors = atStart;
        std::vector<QStringList> monitorChanges;
        CarouselServices services = Services();
        services.MonitorsForChange = [&] { return monitors; };
        services.ApplyMonitorWallpapers = [&](const QStringList& files, quint32, int, int) {
            monitorChanges.push_back(files);
        };
        Carousel core(services);
        core.Start();
        const QString lastname = core.Lastname();
        const int num = core.Num();
        core.SaveAllSettings();
        const QByteArray saved = SettingsBytes();
        applied_.clear();
        monitorChanges.clear();
        balloons_.clear();

        monitors = c.now;
        core.RelayOutForScreens();
        if (c.monitorPictures.isEmpty()) {
            EXPECT_EQ(applied_, QStringList{pictures_ + c.single});
            EXPECT_TRUE(monitorChanges.empty());
        } else {
            QStringList expected;
            for (const QString& name : c.monitorPictures) expected << pictures_ + name;
            ASSERT_EQ(monitorChanges.size(), 1u);
            EXPECT_EQ(monitorChanges.front(), expected);
            EXPECT_TRUE(applied_.isEmpty());
        }
        EXPECT_EQ(core.Lastname(), lastname);
        EXPECT_EQ(core.Num(), num);
        EXPECT_TRUE(balloons_.isEmpty());
        EXPECT_EQ(SettingsBytes(), saved);

        // The colour command redraws what the screens show now.
        const qsizetype before = applied_.size() + qsizetype(monitorChanges.size());
        core.SetBackgroundColour(0x123456);
        EXPECT_EQ(applied_.size() + qsizetype(monitorChanges.size()), before + 1);
        if (!c.monitorPictures.isEmpty()) {
            EXPECT_EQ(monitorChanges.back(), monitorChanges.front());
        } else {
            EXPECT_EQ(applied_.back(), pictures_ + c.single);
        }
    }
}

// Before the run's first change nothing is shown, so nothing is laid out again.
TEST_F(CarouselTest, ScreensChangedBeforeTheFirstChangeShowsNothing) {
    Picture("a.jpg");
    WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    Carousel core(Services());
    core.Start();
    core.RelayOutForScreens();
    EXPECT_TRUE(applied_.isEmpty());
}

// On the real clock: a burst of screen events gives one re-layout, half a second after the
// last of them; a failing one is told without a box.
TEST_F(CarouselTest, ScreensChangedWaitsForHalfASecondOfQuietAndReportsFailuresWithoutABox) {
    Picture("a.jpg");
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    CarouselServices services = Services();
    QStringList problems;
    services.ReportProblem = [&](const QString& text) { problems << text; };
    Carousel core(services);
    QStringList boxes;
    QObject::connect(&core, &Carousel::tickFailed, [&](const QString& t) { boxes << t; });
    core.Start();
    ASSERT_EQ(applied_.size(), 1);

    QElapsedTimer sinceLast;
    for (int event = 0; event < 4; ++event) {
        core.ScreensChanged();
        sinceLast.start();
        testsupport::RunEventsFor(200);
        EXPECT_EQ(applied_.size(), 1) << "event " << event;
    }
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return applied_.size() > 1; }, 10000));
    EXPECT_GE(sinceLast.elapsed(), Carousel::kScreensSettleMs);
    testsupport::RunEventsFor(2 * Carousel::kScreensSettleMs);
    EXPECT_EQ(applied_.size(), 2);
    EXPECT_EQ(applied_.back(), applied_.front());

    failure_ = "kaputt";
    core.ScreensChanged();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !problems.isEmpty(); }, 10000));
    EXPECT_EQ(problems, QStringList{"kaputt"});
    EXPECT_TRUE(boxes.isEmpty());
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

// The letters of the pictures named, "a.jpg" as "a".
std::string Letters(const QStringList& files) {
    std::string letters;
    for (const QString& file : files) letters += FileNamePart(file).left(1).toStdString();
    return letters;
}

// Walks through the pictures shown: "n" a change (the tray's test, "-next", the timer), "p"
// a step back, "-x" the file of x deleted. Five pictures a to e in order, the change after
// the start showing b; or at random, by the draws given.
TEST_F(CarouselTest, HistoryWalksBackForwardAndOnToNewPictures) {
    const auto repeat = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i) all += text;
        return all;
    };
    const struct {
        const char* what;
        std::string script;
        std::string shown;
        int backsRefused;
        std::deque<int> draws;  // at random; none: in order
    } cases[] = {
        {"back twice", "nnnpp", "bcdcb", 0, {}},
        {"forward through the history, then new pictures", "nnnppnnn", "bcdcbcde", 0, {}},
        // Forward is not the next draw: the draws left would show a and e.
        {"forward at random", "nnnppnnn", "bdcdbdca", 0, {1, 3, 2}},
        {"nothing before the first change of the run", "pnp", "b", 2, {}},
        {"a file gone is skipped back and forth", "nnn-cpnn", "bcdbde", 0, {}},
        {"forward with every later file gone picks anew", "nnnpp-c-dnp", "bcdcbeb", 0, {}},
        // The 100 changes kept: after 105, 99 steps back reach the oldest kept (the 6th).
        {"the oldest beyond 100 are forgotten",
         repeat("n", 105) + repeat("p", 100),
         repeat("bcdea", 21) + repeat("edcba", 19) + std::string("edcb"),
         1,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) Picture(name);
        applied_.clear();
        const QByteArray sequential = c.draws.empty() ? "1" : "0";
        WriteSettings("Optionen=0\r\nSequentiell=" + sequential +
                      "\r\nSortieren=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
        QFile::remove(settings_ + "Wallpaper.list");
        std::deque<int> draws = c.draws;
        CarouselServices services = Services();
        services.RandomBelow = [&draws](int n) {
            const int draw = draws.empty() ? 0 : draws.front() % n;
            if (!draws.empty()) draws.pop_front();
            return draw;
        };
        Carousel core(services);
        core.Start();
        int refused = 0;
        for (size_t i = 0; i < c.script.size(); ++i) {
            if (c.script[i] == 'n') core.Test_Changewallpaper();
            if (c.script[i] == 'p' && !core.PreviousWallpaper()) ++refused;
            if (c.script[i] == '-') QFile::remove(pictures_ + c.script[++i] + ".jpg");
        }
        EXPECT_EQ(Letters(applied_), c.shown);
        EXPECT_EQ(refused, c.backsRefused);
        // The last picture, its index and what is saved follow the picture shown.
        EXPECT_EQ(core.Lastname(), applied_.last());
        EXPECT_EQ(core.Dateiliste().At(core.Num()), core.Lastname());
        core.SaveAllSettings();
        EXPECT_TRUE(SettingsBytes().contains("Index=" + QByteArray::number(core.Num())));
    }
}

// With a picture for each monitor a step back shows the whole set of the change before,
// the primary's picture as the last one; a set made for other monitors than there are now
// comes back as its primary's picture alone.
TEST_F(CarouselTest, HistoryRestoresTheSetOfEachMonitor) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) Picture(name);
    MonitorOrder monitors{2, 1, {"left", "right"}};
    std::vector<QStringList> sets;
    CarouselServices services = Services();
    services.MonitorsForChange = [&] { return monitors; };
    services.ApplyMonitorWallpapers = [&](const QStringList& files, quint32, int, int) {
        sets.push_back(files);
    };
    WriteSettings(
        "Optionen=0\r\nSequentiell=1\r\nSortieren=1\r\nEigenesBildJeBildschirm=1\r\n"
        "verzeichnis=" +
        pictures_.toUtf8() + "\r\n");
    Carousel core(services);
    core.Start();
    core.Test_Changewallpaper();
    core.Test_Changewallpaper();
    ASSERT_TRUE(core.PreviousWallpaper());
    EXPECT_EQ(core.Lastname(), pictures_ + "c.jpg");
    core.Test_Changewallpaper();  // forward to the set stepped back from
    core.Test_Changewallpaper();  // new: after e, the last one shown
    std::vector<std::string> shown;
    for (const QStringList& set : sets) shown.push_back(Letters(set));
    EXPECT_EQ(shown, std::vector<std::string>({"bc", "de", "bc", "de", "ab"}));
    EXPECT_TRUE(applied_.isEmpty());

    monitors = {3, 0, {"left", "middle", "right"}};
    ASSERT_TRUE(core.PreviousWallpaper());
    EXPECT_EQ(sets.size(), 5u);
    EXPECT_EQ(applied_, QStringList({pictures_ + "e.jpg"}));
    EXPECT_EQ(core.Lastname(), pictures_ + "e.jpg");
}

// A pause holds "every N minutes" on the real clock without touching the options; resumed,
// the next change comes a full interval later. Run mode 2 still ends.
TEST_F(CarouselTest, PauseHoldsTheTimedChangesOnTheRealClock) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings("Optionen=3\r\nMinuten=0.01\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    Carousel core(Services());
    QList<bool> signalled;
    QObject::connect(&core, &Carousel::pausedChanged, [&](bool paused) { signalled << paused; });
    core.Start();
    ASSERT_EQ(applied_.size(), 1);
    core.SetPaused(true);
    testsupport::RunEventsFor(2000);  // more than three intervals of 0.6 s
    EXPECT_EQ(applied_.size(), 1);
    EXPECT_TRUE(core.Timer().Enabled());
    EXPECT_EQ(core.Options().minutes, 0.01);
    EXPECT_EQ(core.Options().runMode, 3);
    // A change by hand while paused leaves the timer held.
    core.NextWallpaper();
    testsupport::RunEventsFor(1000);
    EXPECT_EQ(applied_.size(), 2);

    QElapsedTimer sinceResume;
    sinceResume.start();
    core.SetPaused(false);
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return applied_.size() == 3; }, 10000));
    EXPECT_GE(sinceResume.elapsed(), 590);
    EXPECT_EQ(signalled, QList<bool>({true, false}));

    WriteSettings("Optionen=2\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    CarouselServices services = Services();
    services.EndAfterMs = 300;
    Carousel ending(services);
    ending.SetPaused(true);
    int endRequests = 0;
    QObject::connect(&ending, &Carousel::endRequested, [&] { ++endRequests; });
    ending.Start();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return endRequests > 0; }, 10000));
    EXPECT_TRUE(ending.Paused());
}

// The current picture goes to the trash of XDG_DATA_HOME, the list and its file lose it,
// and the next in order shows. Without a trash, or for a file that cannot go, nothing
// changes.
TEST_F(CarouselTest, TrashMovesTheCurrentPictureAndDropsItFromTheList) {
    // The trash of this test's own data folder.
    struct DataHome {
        std::optional<QByteArray> saved;
        ~DataHome() { saved ? qputenv("XDG_DATA_HOME", *saved) : qunsetenv("XDG_DATA_HOME"); }
    } dataHome{qEnvironmentVariableIsSet("XDG_DATA_HOME")
                   ? std::optional<QByteArray>(qgetenv("XDG_DATA_HOME"))
                   : std::nullopt};
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Picture(name);
    WriteSettings(
        "Optionen=0\r\nSequentiell=1\r\nSortieren=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    Carousel core(Services());
    core.Start();
    core.Test_Changewallpaper();
    ASSERT_EQ(core.Lastname(), pictures_ + "b.jpg");

    // No trash to be had: the data folder would lie below a file. Nothing moves, neither
    // into the trash nor anywhere else.
    QFile(root_.path() + "/plain").open(QIODevice::WriteOnly);
    qputenv("XDG_DATA_HOME", (root_.path() + "/plain/data").toUtf8());
    const QStringList before = QDir::current().entryList();
    EXPECT_THROW(core.MoveCurrentToTrash(), std::exception);
    EXPECT_TRUE(QFile::exists(pictures_ + "b.jpg"));
    EXPECT_EQ(QDir::current().entryList(), before);
    EXPECT_EQ(core.Dateiliste().Count(), 3);
    EXPECT_EQ(Letters(applied_), "b");

    // The data folder not made yet: the trash is made in it.
    qputenv("XDG_DATA_HOME", (root_.path() + "/data").toUtf8());
    core.MoveCurrentToTrash();
    EXPECT_FALSE(QFile::exists(pictures_ + "b.jpg"));
    EXPECT_TRUE(QFile::exists(root_.path() + "/data/Trash/files/b.jpg"));
    EXPECT_TRUE(QFile::exists(root_.path() + "/data/Trash/info/b.jpg.trashinfo"));
    EXPECT_EQ(core.Dateiliste().Items(), QStringList({pictures_ + "a.jpg", pictures_ + "c.jpg"}));
    QFile list(settings_ + "Wallpaper.list");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray listed = list.readAll();
    EXPECT_FALSE(listed.contains("b.jpg"));
    EXPECT_TRUE(listed.contains("c.jpg"));
    EXPECT_EQ(Letters(applied_), "bc");
    EXPECT_FALSE(core.PreviousWallpaper());  // b is gone

    // Gone under the program's feet: the trash refuses, and nothing else changes.
    QFile::remove(pictures_ + "c.jpg");
    EXPECT_THROW(core.MoveCurrentToTrash(), std::exception);
    EXPECT_EQ(core.Lastname(), pictures_ + "c.jpg");
    EXPECT_EQ(core.Dateiliste().Count(), 2);
    EXPECT_EQ(Letters(applied_), "bc");
}

}  // namespace
