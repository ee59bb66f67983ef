// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <gmock/gmock.h>

#include "WindowFixture.h"
#include "support/RunEvents.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"

// The run modes as the window and the tray program drive them; the core's timer on its own
// is tested in tests/carousel.
namespace {

class RunMode : public WindowFixture {
  protected:
    LongTimer* Timer() { return Find<LongTimer>("Timer"); }

    // The minutes edit loses the focus to another control of the window.
    void LeaveMinutes(const QString& value, Qt::FocusReason reason = Qt::TabFocusReason) {
        auto* minutes = Find<NumericEdit>("Minuten");
        minutes->setText(value);
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(minutes, &focusOut);
    }
};

// The objects of the program, its core and every window with a timer running, by name.
QStringList RunningTimers(QObject* program, QObject* core) {
    QList<QObject*> objects = program->findChildren<QObject*>() + core->findChildren<QObject*>();
    for (QWidget* window : QApplication::topLevelWidgets())
        objects += QList<QObject*>{window} + window->findChildren<QObject*>();
    QStringList running;
    for (QObject* object : objects) {
        if (!QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            running << object->objectName();
    }
    running.removeDuplicates();
    return running;
}

// While no window shows, the change timer is the only one to wake the program; the label's
// timer runs while the window shows, and the label is right the moment it shows.
TEST_F(RunMode, OnlyTheChangeTimerRunsWhileNoWindowShows) {
    Picture("a.jpg");
    WriteSettings({{"Optionen", "3"}, {"Minuten", "60"}});
    Start();
    auto* changeTimer = Core().Timer().findChild<QTimer*>();
    ASSERT_NE(changeTimer, nullptr);
    changeTimer->setObjectName("change timer");
    EXPECT_EQ(RunningTimers(&Program(), &Core()), QStringList{"change timer"})
        << "window never shown";

    Program().Zeigen1Click();
    EXPECT_EQ(RunningTimers(&Program(), &Core()), (QStringList{"change timer", "Zeitakttimer"}));
    Program().ApplicationEvents1Minimize();
    EXPECT_EQ(RunningTimers(&Program(), &Core()), QStringList{"change timer"}) << "window hidden";

    now_ = now_.addSecs(125);
    Program().Zeigen1Click();
    EXPECT_THAT(Find<QLabel>("Label3")->text().toStdString(),
                ::testing::HasSubstr("Zeit seit letztem Wechsel: 00:02:05"));
}

// Each of Qt's screen signals lays the current picture out again once the screens are
// quiet, without a balloon or a box, and leaves no timer running.
TEST_F(RunMode, EachScreenSignalLaysTheCurrentPictureOutAgain) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings({{"Optionen", "3"}, {"Minuten", "60"}, {"Quietmode", "0"}});
    Start();
    ASSERT_EQ(wallpapers_.size(), 1u);
    const QString shown = wallpapers_.front().file;
    const size_t balloons = balloons_.size();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    Core().Timer().findChild<QTimer*>()->setObjectName("change timer");
    const struct {
        const char* what;
        std::function<void()> emitIt;
    } signals_[] = {
        {"geometryChanged", [&] { emit screen->geometryChanged(screen->geometry()); }},
        {"screenAdded", [&] { emit qApp->screenAdded(screen); }},
        {"screenRemoved", [&] { emit qApp->screenRemoved(screen); }},
        {"primaryScreenChanged", [&] { emit qApp->primaryScreenChanged(screen); }},
    };
    for (const auto& signal : signals_) {
        SCOPED_TRACE(signal.what);
        const size_t before = wallpapers_.size();
        signal.emitIt();
        ASSERT_TRUE(
            testsupport::RunEventsUntil([&] { return wallpapers_.size() > before; }, 10000));
        EXPECT_EQ(wallpapers_.size(), before + 1);
        EXPECT_EQ(wallpapers_.back().file, shown);
        EXPECT_EQ(RunningTimers(&Program(), &Core()), QStringList{"change timer"});
    }
    EXPECT_EQ(balloons_.size(), balloons);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(RunMode, ClickOnARunModeEnablesTheEditsThatBelongToIt) {
    Start();
    const struct {
        int mode;
        bool folder, minutes;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, true}};
    for (const auto& c : cases) {
        Find<RadioGroup>("Optionen")->Button(c.mode)->click();
        EXPECT_EQ(Find<FolderPathEdit>("verzeichnis")->isEnabled(), c.folder) << c.mode;
        EXPECT_EQ(Find<NumericEdit>("Minuten")->isEnabled(), c.minutes) << c.mode;
    }
}

TEST_F(RunMode, LeavingTheMinutesEditSetsTheIntervalAndChangesAtOnce) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings({{"Optionen", "3"}});
    Start();
    const struct {
        QString text;
        bool enabled;
        qint64 interval;
        QString shown;
    } cases[] = {
        {"2", true, 120000, "2.00"},
        {"0", false, 120000, "0.00"},
        {"", false, 120000, "0.00"},
        {"-3", false, 120000, "-3.00"},
        // More than one QTimer holds: the interval is kept whole.
        {"100000", true, 6'000'000'000, "100000.00"},
        {"1" + QString(20, QChar(u'0')), true, 600000, "10.00"},  // uncomputable: back to 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        const size_t before = wallpapers_.size();
        LeaveMinutes(c.text);
        EXPECT_EQ(Timer()->Enabled(), c.enabled);
        if (c.enabled) {
            EXPECT_EQ(Timer()->Interval(), c.interval);
        }
        EXPECT_EQ(Find<NumericEdit>("Minuten")->text(), c.shown);
        EXPECT_EQ(wallpapers_.size(), before + 1);
    }
}

TEST_F(RunMode, DeactivatingTheWindowIsNotLeavingTheMinutesEdit) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings({{"Optionen", "3"}});
    Start();
    const size_t atStart = wallpapers_.size();
    LeaveMinutes("5", Qt::ActiveWindowFocusReason);
    LeaveMinutes("5", Qt::PopupFocusReason);
    EXPECT_EQ(wallpapers_.size(), atStart);
    LeaveMinutes("5", Qt::MouseFocusReason);
    EXPECT_EQ(wallpapers_.size(), atStart + 1);
}

TEST_F(RunMode, ChoosingEveryMinutesByClickGivesTheTimerItsIntervalAtOnce) {
    Picture("a.jpg");
    WriteSettings({{"Optionen", "0"}, {"Minuten", "2"}});
    Start();
    EXPECT_FALSE(Timer()->Enabled());
    Find<RadioGroup>("Optionen")->Button(3)->click();
    EXPECT_TRUE(Timer()->Enabled());
    EXPECT_EQ(Timer()->Interval(), 120000);
    Advance(120000);
    EXPECT_EQ(wallpapers_.size(), 1u);
    Find<RadioGroup>("Optionen")->Button(1)->click();
    EXPECT_FALSE(Timer()->Enabled());
}

TEST_F(RunMode, ChangeAtStartThenEndClosesAfterTenMinutesSavingEverything) {
    const QString a = Picture("a.jpg");
    WriteSettings({{"Optionen", "2"}, {"Minuten", "1"}});
    Start();
    EXPECT_EQ(AppliedFiles(), QStringList({a}));
    EXPECT_EQ(Timer()->Interval(), 600000);
    QFile::remove(SettingsFile());
    Advance(599999);
    EXPECT_EQ(programEnds_, 0);
    Advance(1);
    EXPECT_EQ(programEnds_, 1);
    EXPECT_EQ(wallpapers_.size(), 1u);
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "Optionen"), "2");
}

TEST_F(RunMode, ChangeAtStartThenEndClosesOnTheRealClockSavingEverything) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings({{"Optionen", "2"}, {"Minuten", "0.01"}});
    ProgramServices services = Services();
    services.Core.MonotonicMs = {};  // the real clock and the real timers
    services.Core.EndAfterMs = 400;
    QElapsedTimer sinceStart;
    sinceStart.start();
    Start(std::move(services));
    qint64 endedAfter = -1;
    QObject::connect(&Program(), &TrayProgram::ProgramEnds,
                     [&] { endedAfter = sinceStart.elapsed(); });
    QFile::remove(SettingsFile());
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return programEnds_ > 0; }, 10000));
    EXPECT_EQ(programEnds_, 1);
    EXPECT_GE(endedAfter, 400);
    EXPECT_EQ(wallpapers_.size(), 1u);  // at start only, whatever the minutes say
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "Optionen"), "2");
    EXPECT_EQ(ReadSetting("LastNum", "Index"), QString::number(Core().Num()));
}

}  // namespace
