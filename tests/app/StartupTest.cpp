// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "WindowFixture.h"
#include "app/ProgramCommand.h"
#include "scan/StringList.h"
#include "support/RunEvents.h"
#include "widgets/ColourButton.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"

namespace {

class Startup : public WindowFixture {};

TEST_F(Startup, FirstStartWithoutSettingsFileUsesTheDefaultsAndScans) {
    const QString jpg = Picture("a.jpg");
    const QString png = Picture("sub/b.png");
    Picture("notes.txt");
    Start();

    EXPECT_EQ(Find<RadioGroup>("Optionen")->itemIndex(), -1);
    EXPECT_EQ(Find<RadioGroup>("strecken")->itemIndex(), 1);
    EXPECT_EQ(Find<RadioGroup>("bildoptionen")->itemIndex(), 1);
    EXPECT_EQ(Find<ColourButton>("hintergrundbut")->colour(), QColor(Qt::black));
    EXPECT_TRUE(Find<QCheckBox>("Quietmode")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("Sequentiell")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("Sortieren")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("usedateiliste")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("filter")->text(), "*.jpg;*.jpeg;*.png");
    EXPECT_EQ(Find<FolderPathEdit>("verzeichnis")->path(), pictures_);
    EXPECT_FALSE(Find<FolderPathEdit>("verzeichnis")->isEnabled());
    EXPECT_FALSE(Find<NumericEdit>("Minuten")->isEnabled());

    EXPECT_EQ(Core().Dateiliste().Items(), QStringList({jpg, png}));
    EXPECT_TRUE(QFile::exists(ListFile()));
    EXPECT_TRUE(wallpapers_.empty());
    EXPECT_FALSE(Find<LongTimer>("Timer")->Enabled());
    EXPECT_TRUE(messages_.empty());
}

// Without a notification area at start-up the program waits for one, after the first
// change: one that comes keeps the window hidden; when none comes the window shows, unless
// the autostart entry started the program. Either way the wait then ends for good.
TEST_F(Startup, WithoutNotificationAreaTheWindowWaitsForOne) {
    Picture("a.jpg");
    WriteSettings({{"Optionen", "1"}});
    const struct {
        const char* what;
        QStringList arguments;
        std::vector<bool> hostsAppearing;  // whether the notification area is then there
        bool shown;
    } cases[] = {
        {"none comes", {}, {}, true},
        {"none comes, autostart", {"-AUTO"}, {}, false},
        {"one comes", {}, {true}, false},
        {"one comes, autostart", {"-auto"}, {true}, false},
        {"a host Qt's icon cannot use, then one", {}, {false, true}, false},
        {"only a host Qt's icon cannot use", {}, {false}, true},
    };
    trayWait_ = std::chrono::milliseconds(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trayAvailable_ = false;
        wallpapers_.clear();
        arguments_ = c.arguments;
        Start();
        EXPECT_EQ(wallpapers_.size(), 1u) << "the first change waits for nothing";
        auto* wait = Program().findChild<QTimer*>("TrayWait");
        ASSERT_NE(wait, nullptr);
        EXPECT_TRUE(wait->isActive());
        for (const bool available : c.hostsAppearing) TrayHostAppears(available);
        testsupport::RunEventsFor(600);
        EXPECT_EQ(Program().Window() && Program().Window()->isVisible(), c.shown);
        EXPECT_FALSE(wait->isActive());
        EXPECT_FALSE(trayHostAppeared_) << "still watching";
    }
    // Without a notification area OK minimises the shown window instead of hiding it.
    Click("okbut");
    EXPECT_TRUE(Window().isVisible());
}

// Nothing happens until a run mode is chosen: the very first start shows the window with
// the run modes in the focus, also where a tray icon would do. A settings file, or the
// backup that takes its place, makes a start quiet again.
TEST_F(Startup, OnlyTheVeryFirstStartShowsTheWindowAtTheRunModes) {
    const struct {
        const char* what;
        QString existing;
        bool shown;
    } cases[] = {{"nothing", {}, true},
                 {"settings file", "motivkarussell.ini", false},
                 {"backup only", "motivkarussell.bak", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(settingsFolder_).removeRecursively();
        QDir().mkpath(settingsFolder_);
        if (!c.existing.isEmpty()) {
            WriteSettings({{"Optionen", "-1"}});
            QFile::rename(SettingsFile(), settingsFolder_ + c.existing);
        }
        Start();
        ASSERT_EQ(Program().Window() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_TRUE(Window().isVisible());
            EXPECT_EQ(Window().focusWidget(), Find<RadioGroup>("Optionen")->Button(0));
        }
        Stop();
    }
}

TEST_F(Startup, WithANotificationAreaOrAShownWindowNothingWaits) {
    Start();
    EXPECT_FALSE(Program().findChild<QTimer*>("TrayWait")->isActive());
    EXPECT_FALSE(trayHostAppeared_);
    trayAvailable_ = false;
    Start();
    Program().RunCommands({ProgramCommand::Show});
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Program().findChild<QTimer*>("TrayWait")->isActive());
    EXPECT_FALSE(trayHostAppeared_);
}

TEST_F(Startup, ListFileIsUsedInRunModes1To3AndScanOtherwise) {
    const QString onDisk = Picture("disk.jpg");
    const QString fromList = root_.path() + "/elsewhere/listed.jpg";
    QDir().mkpath(root_.path() + "/elsewhere");
    QFile(fromList).open(QIODevice::WriteOnly);
    struct Case {
        QString runMode;
        QString useList;
        QStringList expected;
    };
    const Case cases[] = {
        {"1", "1", {fromList}}, {"3", "1", {fromList}}, {"1", "0", {onDisk}},
        {"0", "1", {onDisk}},   {"-1", "1", {onDisk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("run mode " + c.runMode + ", list " + c.useList).toStdString());
        WriteSettings({{"Optionen", c.runMode}, {"usedateiliste", c.useList}, {"Minuten", "0"}});
        WriteListFile({fromList});
        Start();
        EXPECT_EQ(Core().Dateiliste().Items(), c.expected);
        program_.reset();
    }
}

TEST_F(Startup, RunModeTwoWithoutListFileScansAndWritesIt) {
    const QString picture = Picture("x.png");
    WriteSettings({{"Optionen", "2"}});
    Start();
    EXPECT_EQ(AppliedFiles(), QStringList({picture}));
    QFile list(ListFile());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), (picture + "\r\n").toUtf8());
}

TEST_F(Startup, MissingImageFolderIsReplacedByThePicturesFolder) {
    const QString picture = Picture("p.jpg");
    WriteSettings({{"verzeichnis", root_.path() + "/gone/"}});
    Start();
    EXPECT_EQ(Find<FolderPathEdit>("verzeichnis")->path(), pictures_);
    EXPECT_EQ(Core().Dateiliste().Items(), QStringList({picture}));
}

TEST_F(Startup, SortedListIsChosenOnlyAtStart) {
    const QString b = Picture("B.jpg");
    const QString a = Picture("a.jpg");
    WriteSettings({{"Sortieren", "1"}});
    Start();
    EXPECT_TRUE(Core().Dateiliste().IsSorted());
    EXPECT_EQ(Core().Dateiliste().Items(), QStringList({a, b}));
    Find<QCheckBox>("Sortieren")->setChecked(false);
    Click("rescanbut");
    EXPECT_TRUE(Core().Dateiliste().IsSorted());
}

TEST_F(Startup, RegSwitchCreatesTheAutostartEntryOnlyAsTheSingleArgument) {
    const std::pair<QStringList, bool> cases[] = {{{"-REG"}, true},
                                                  {{"-Reg"}, true},
                                                  {{"-reg", "x"}, false},
                                                  {{"-auto"}, false},
                                                  {{}, false}};
    for (const auto& [arguments, creates] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        shortcuts_.clear();
        arguments_ = arguments;
        Start();
        if (creates) {
            ASSERT_EQ(shortcuts_.size(), 1u);
            EXPECT_EQ(shortcuts_[0],
                      QStringList({"Motivkarussell", "/opt/mk/motivkarussell", "-auto"}));
        } else {
            EXPECT_TRUE(shortcuts_.empty());
        }
        EXPECT_TRUE(messages_.empty());
    }
}

TEST_F(Startup, UnreadableListFileIsReportedAndSkipsTheRestOfStartUp) {
    Picture("p.jpg");
    WriteSettings({{"Optionen", "1"}});
    QDir().mkpath(ListFile());  // a folder where the file should be
    Start();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Error);
    EXPECT_TRUE(wallpapers_.empty());
    // The program runs on: a change on demand scans and works.
    QDir().rmdir(ListFile());
    Click("testbut");
    EXPECT_EQ(wallpapers_.size(), 1u);
}

// A settings file that cannot be read cuts start-up short before the list is read: the
// saves that follow leave the list file as it is instead of emptying it.
TEST_F(Startup, UnreadableSettingsFileNeverEmptiesTheListFile) {
    WriteListFile({Picture("p.jpg")});
    QFile file(ListFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray list = file.readAll();
    file.close();
    QDir().mkpath(SettingsFile());  // a folder where the file should be
    Start();
    ASSERT_FALSE(messages_.empty());
    ASSERT_TRUE(Core().Dateiliste().IsEmpty());
    Stop();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), list);
}

TEST_F(Startup, DamagedSettingsFileComesBackFromTheBackup) {
    Picture("p.jpg");
    WriteSettings({{"Sequentiell", "1"}, {"filter", "*.png"}});
    Start();
    program_.reset();  // this start refreshed the backup
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[hintergrundbildeinstellungen]\r\nfilter=*.gif\r\n");
    file.close();
    Start();
    EXPECT_TRUE(Find<QCheckBox>("Sequentiell")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("filter")->text(), "*.png");
}

}  // namespace
