// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <QColorDialog>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "WindowFixture.h"
#include "carousel/ChangeCycle.h"
#include "scan/FileName.h"
#include "support/RunEvents.h"
#include "widgets/ColourButton.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/Mnemonic.h"
#include "widgets/RadioGroup.h"

namespace {

// Trigger finds an action by object name and fires it. Press sends only a key press, straight to
// the widget and without a release, and it is handled before Press returns.
class Commands : public WindowFixture {
  protected:
    void Trigger(const QString& item) { Find<QAction>(item)->trigger(); }

    void Press(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
};

// The first balloon comes before any change, so the name after "Letztes Wallpaper: " is empty. The
// click with quiet mode on says nothing. The "last picture" command shows its balloon even in
// quiet mode, and every title is the program's name.
TEST_F(Commands, BalloonsFollowQuietModeButTheLastPictureBalloonAlwaysShows) {
    const QString picture = Picture("deep/folder/Sonne.jpg");
    Start();
    Trigger("letztesbild1");
    Click("testbut");  // quiet mode is on: no balloon
    Find<QCheckBox>("Quietmode")->setChecked(false);
    // A second picture, since a change with one current picture does nothing.
    QFile::copy(picture, pictures_ + "Mond.jpg");
    Click("rescanbut");
    Click("testbut");
    Find<QCheckBox>("Quietmode")->setChecked(true);
    Trigger("letztesbild1");
    ASSERT_EQ(balloons_.size(), 3u);
    EXPECT_EQ(balloons_[0].text, "Letztes Wallpaper: ");
    EXPECT_EQ(balloons_[1].text, "Neues Wallpaper..." + FileNamePart(Core().Lastname()));
    EXPECT_EQ(balloons_[2].text, "Letztes Wallpaper: " + FileNamePart(Core().Lastname()));
    for (const Balloon& balloon : balloons_) EXPECT_EQ(balloon.title, "Motivkarussell");
}

TEST_F(Commands, ClipboardReceivesTheFullPathOfTheLastPicture) {
    const QString picture = Picture("sub/Bild.png");
    Start();
    QGuiApplication::clipboard()->setText("old");
    Trigger("DateinamedesletztenBildesindieZwischenablage1");
    // Before any picture the command empties the clipboard rather than leaving "old".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    Trigger("Menzeigen1");
    Trigger("DateinamedesletztenBildesindieZwischenablage1");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), picture);
}

TEST_F(Commands, ColourCommandReRendersAndSavesEvenWhenCancelled) {
    const QString picture = Picture("a.jpg");
    Start();
    Click("testbut");
    // An empty chosen colour is a cancelled dialog. The picture is still rendered again, and
    // colour 0 is saved.
    chosenColour_.reset();
    Click("hintergrundbut");
    ASSERT_EQ(wallpapers_.size(), 2u);
    EXPECT_EQ(wallpapers_[1].file, picture);
    EXPECT_EQ(wallpapers_[1].colour, 0u);
    EXPECT_EQ(ReadSetting("Hintergrund", "Farbe"), "0");

    chosenColour_ = QColor(0x11, 0x22, 0x33);
    Trigger("Hintergrundfarbesetzen1");
    ASSERT_EQ(wallpapers_.size(), 3u);
    // Red sits in the low byte and blue in the high byte: 0x11 | 0x22 << 8 | 0x33 << 16 =
    // 0x00332211.
    EXPECT_EQ(wallpapers_[2].colour, 0x00332211u);
    EXPECT_EQ(ReadSetting("Hintergrund", "Farbe"), QString::number(0x00332211));
}

TEST_F(Commands, ColourCommandFailureKeepsTheColourOnTheButtonOnly) {
    Start();
    chosenColour_ = QColor(Qt::red);
    wallpaperFailure_ = "kaputt";
    Click("hintergrundbut");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "kaputt");
    // After the failed rendering only the button has the new colour, and nothing is saved. A later
    // Ok saves 255, red 0xFF in the low byte.
    EXPECT_EQ(Find<ColourButton>("hintergrundbut")->colour(), QColor(Qt::red));
    EXPECT_EQ(ReadSetting("Hintergrund", "Farbe"), "<missing>");
    wallpaperFailure_.reset();
    Click("okbut");
    EXPECT_EQ(ReadSetting("Hintergrund", "Farbe"), "255");
}

TEST_F(Commands, OkSavesEverythingAndHidesTheWindow) {
    const QString picture = Picture("a.jpg");
    Start();
    Trigger("Menzeigen2");
    EXPECT_TRUE(Window().isVisible());
    Find<RadioGroup>("strecken")->setItemIndex(0);
    Find<QCheckBox>("Sequentiell")->setChecked(true);
    Find<QLineEdit>("filter")->setText("*.jpg; *.gif");
    QFile::remove(SettingsFile());
    QFile::remove(ListFile());
    Click("okbut");
    EXPECT_FALSE(Window().isVisible());
    // Ok hides the window but does not end the program.
    EXPECT_EQ(programEnds_, 0);
    EXPECT_EQ(IniDocument(SettingsFile()).ReadSections(),
              QStringList({"Hintergrund", "LastNum", "hintergrundbildeinstellungen", "Check"}));
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "strecken"), "0");
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "Sequentiell"), "1");
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "filter"), "*.jpg; *.gif");
    EXPECT_EQ(ReadSetting("hintergrundbildeinstellungen", "Width"), "372");
    EXPECT_EQ(ReadSetting("Check", "WroteSuccesful"), "1");
    QFile list(ListFile());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list file holds one path per line, ended by CR LF and written as UTF-8.
    EXPECT_EQ(list.readAll(), (picture + "\r\n").toUtf8());
}

// The check box's key is written only once the option has been on: a file that never had
// it saves without it; switched on and off again, it keeps "0".
TEST_F(Commands, PictureForEachMonitorIsSavedOnlyOnceSwitchedOn) {
    Picture("a.jpg");
    Start();
    Trigger("Menzeigen2");
    QCheckBox* box = Find<QCheckBox>("EigenesBildJeBildschirm");
    EXPECT_EQ(box->accessibleName(), WithoutMnemonic(box->text()));
    // Shows the window, confirms with Ok and reads back what was saved.
    const auto savedValue = [this] {
        Trigger("Menzeigen2");
        Click("okbut");
        return ReadSetting("hintergrundbildeinstellungen", "EigenesBildJeBildschirm");
    };
    EXPECT_EQ(savedValue(), "<missing>");
    box->setChecked(true);
    EXPECT_EQ(savedValue(), "1");
    box->setChecked(false);
    EXPECT_EQ(savedValue(), "0");
    EXPECT_EQ(Core().Options().pictureForEachMonitor, false);
}

TEST_F(Commands, EscapeChangesThePictureAndEnterConfirms) {
    Picture("a.jpg");
    Start();
    Trigger("Menzeigen2");
    // Escape in the filter field makes one change. The settings file is then removed, so its
    // return proves Enter on the check box saved.
    Press(Find<QLineEdit>("filter"), Qt::Key_Escape);
    EXPECT_EQ(wallpapers_.size(), 1u);
    QFile::remove(SettingsFile());
    Press(Find<QCheckBox>("Quietmode"), Qt::Key_Return);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

TEST_F(Commands, EnterOnAnotherButtonActivatesThatButton) {
    Start();
    Trigger("Menzeigen2");
    Find<QPushButton>("Button2")->setFocus();
    // Enter on a focused button other than Ok activates that button, here the help link, and the
    // window stays open.
    Press(Find<QPushButton>("Button2"), Qt::Key_Enter);
    EXPECT_EQ(openedUrls_.size(), 1u);
    EXPECT_TRUE(Window().isVisible());
}

// Each command is reached once through the menu and once through its button, which is why each
// list has two entries.
TEST_F(Commands, MenuCommandsReachTheirHandlers) {
    Start();
    Trigger("Hilfe1");
    Click("Button2");
    ASSERT_EQ(openedUrls_.size(), 2u);
    EXPECT_EQ(openedUrls_[0].scheme(), "https");
    EXPECT_TRUE(openedUrls_[0].path().endsWith("/motivkarussell-help.shtml"));

    Trigger("Info2");
    Click("Button3");
    EXPECT_EQ(aboutDialogs_, 2);

    Trigger("VerknpfungInsAutostartmen1");
    Click("Button1");
    ASSERT_EQ(shortcuts_.size(), 2u);
    EXPECT_EQ(shortcuts_[1], QStringList({"Motivkarussell", "/opt/mk/motivkarussell", "-auto"}));
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Information);
    EXPECT_EQ(messages_[0].text,
              "Eine Verknüpfung im Autostartmenü wurde angelegt.\nDer Motivkarussell startet "
              "automatisch beim nächsten Windows Start");

    const QString added = Picture("new.png");
    Trigger("RscanBildervzeichnis1");
    EXPECT_EQ(Core().Dateiliste().Items(), QStringList({added}));

    EXPECT_EQ(programEnds_, 0);
    Trigger("Beenden2");
    EXPECT_EQ(programEnds_, 1);
}

TEST_F(Commands, QuitButtonEndsTheProgramSavingOnCloseAndAgainOnDestruction) {
    Start();
    QFile::remove(SettingsFile());
    Click("Button4");
    EXPECT_EQ(programEnds_, 1);
    EXPECT_TRUE(QFile::exists(SettingsFile()));
    QFile::remove(SettingsFile());
    // Destroying the program saves again, after the file was removed once more.
    program_.reset();
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

TEST_F(Commands, FailedSaveOnCloseKeepsTheProgramRunning) {
    Start();
    QFile::remove(ListFile());
    // A folder at the list file's path makes the save fail, so Quit is refused with an error until
    // the folder is gone.
    QDir().mkpath(ListFile());  // the list file cannot be written
    Click("Button4");
    EXPECT_EQ(programEnds_, 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Error);
    QDir().rmdir(ListFile());
    Click("Button4");
    EXPECT_EQ(programEnds_, 1);
}

// The settings file is written once, after the list file: a save that fails keeps every
// setting as it was, the colour and list index included.
TEST_F(Commands, FailedOkChangesNoSetting) {
    Start();
    Click("okbut");
    QFile settings(SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray before = settings.readAll();
    settings.close();
    Find<ColourButton>("hintergrundbut")->setColour(QColor(Qt::red));
    Find<QLineEdit>("filter")->setText("*.gif");
    QFile::remove(ListFile());
    QDir().mkpath(ListFile());  // the list file cannot be written
    Click("okbut");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Error);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), before);
}

// While the start-up scan runs, the tray's tooltip and the window's cursor say so, the tray
// menu is answered, and its "Beenden" ends the program at once: the scan is told to stop,
// and the list file keeps its bytes.
TEST_F(Commands, TrayMenuIsAnsweredWhileTheStartUpScanRunsAndEndsIt) {
    Picture("a.jpg");
    WriteSettings({{"Optionen", "0"}, {"verzeichnis", pictures_}});
    WriteListFile({"/old/list.jpg"});
    std::atomic<bool> sawStop{false};
    ProgramServices services = Services();
    // Polls every 5 ms until stop is set, for at most 20000 ms, then records whether it was
    // stopped.
    services.Core.ScanImageList = [&sawStop](const QString&, const QString&, StringList&,
                                             const std::atomic<bool>* stop) {
        // Left alone it gives up after a while, so that a scan nobody stops fails the test.
        for (int waited = 0; !*stop && waited < 20000; waited += 5) QThread::msleep(5);
        sawStop = stop->load();
    };
    QString tooltipMeanwhile;
    bool waitCursorMeanwhile = false;
    // Queued with delay 0, so it runs in the event processing that Start keeps going while the
    // scan runs.
    QTimer::singleShot(0, [&] {
        tooltipMeanwhile = Program().Tray()->toolTip();
        Trigger("Menzeigen2");
        waitCursorMeanwhile = Window().cursor().shape() == Qt::WaitCursor;
        Trigger("letztesbild1");
        Trigger("Beenden2");
    });
    Start(services);
    EXPECT_EQ(tooltipMeanwhile, "Motivkarussell sucht Bilder …");
    EXPECT_TRUE(waitCursorMeanwhile);
    EXPECT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(programEnds_, 1);
    // Waits up to 5000 ms for the scan thread to see the stop.
    EXPECT_TRUE(testsupport::RunEventsUntil([&sawStop] { return sawStop.load(); }, 5000));
    EXPECT_EQ(Program().Tray()->toolTip(), "Motivkarussell");
    EXPECT_NE(Window().cursor().shape(), Qt::WaitCursor);
    // The stopped scan applies no picture. Once the program is destroyed, the list file still
    // holds the old entry.
    EXPECT_TRUE(AppliedFiles().isEmpty());
    program_.reset();
    QFile list(ListFile());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), "/old/list.jpg\r\n");
}

TEST_F(Commands, RescanWithAnEmptyFolderTextKeepsTheList) {
    const QString a = Picture("a.jpg");
    Start();
    Find<FolderPathEdit>("verzeichnis")->setPath("");
    // An empty folder text leaves the list and says nothing.
    Click("rescanbut");  // not a scan of the whole file system from "/"
    EXPECT_EQ(Core().Dateiliste().Items(), QStringList({a}));
    EXPECT_TRUE(messages_.empty());
}

// The session's end reaches the program as a request to quit, also while a modal dialog
// runs its own event loop: the dialog closes, everything is saved, the program ends, and
// the closed dialog neither redraws the picture nor writes anything after that save.
TEST_F(Commands, EndOfTheSessionEndsTheProgramWhileTheColourDialogIsOpen) {
    realColourDialog_ = true;
    Start();
    QFile::remove(SettingsFile());
    QString finalSave;
    // Records the value written by the final save, then deletes the file, so any later write would
    // bring it back.
    QObject::connect(&Program(), &TrayProgram::ProgramEnds, [&] {
        finalSave = ReadSetting("hintergrundbildeinstellungen", "SektionVorhanden");
        QFile::remove(SettingsFile());
    });
    const size_t rendered = wallpapers_.size();
    bool dialogSeen = false;
    QTimer watch;
    QElapsedTimer limit;
    limit.start();
    // Polls every 20 ms. While the colour dialog is modal it sends Quit synchronously. After 10 s
    // it closes modal widgets instead.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            QEvent quit(QEvent::Quit);  // what Qt sends when the session manager says "die"
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        } else if (limit.elapsed() > 10000) {
            CloseModalWidgets();  // no hanging test
        }
    });
    watch.start(20);
    Click("hintergrundbut");  // returns once the dialog's loop has ended
    watch.stop();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(programEnds_, 1);
    EXPECT_EQ(finalSave, "1");
    EXPECT_FALSE(QFile::exists(SettingsFile())) << "written after the final save";
    EXPECT_EQ(wallpapers_.size(), rendered) << "drawn after the final save";
}

TEST_F(Commands, AutostartEntryThatCouldNotBeWrittenIsReportedAsAFailure) {
    // The autostart entry reports that it was not written, which must show as an Error, not the
    // success note.
    autostartWritten_ = false;
    Start();
    Trigger("VerknpfungInsAutostartmen1");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_[0].text, "Die Verknüpfung im Autostartmenü konnte nicht angelegt werden.");
}

TEST_F(Commands, RightClickAnywhereOpensTheTrayMenu) {
    Start();
    Trigger("Menzeigen2");
    // A label, a line edit and a button all bring up the tray menu. It is hidden after each, so
    // every check starts from a hidden menu.
    for (const char* name : {"filter", "Label1", "okbut"}) {
        QWidget* target = Find<QWidget>(name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
        EXPECT_TRUE(Program().PopupMenu()->isVisible()) << name;
        Program().PopupMenu()->hide();
    }
}

TEST_F(Commands, ElapsedTimeLabelIsEmptyBeforeTheFirstChangeAndThenADuration) {
    const QString picture = Picture("a.jpg");
    Start();
    now_ = now_.addSecs(3600);
    Window().ZeitakttimerTimer();
    // An hour after the start, with no change yet, the label stays empty.
    EXPECT_EQ(Find<QLabel>("Label3")->text(), "");
    Click("testbut");
    // 25 h 7 s after the change is shown as 01:00:07, since the hours wrap at 24.
    now_ = now_.addSecs(25 * 3600 + 7);
    Window().ZeitakttimerTimer();
    EXPECT_EQ(Find<QLabel>("Label3")->text(),
              "Zeit seit letztem Wechsel: 01:00:07, letzte Datei: " + picture);
}

}  // namespace
