// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSystemTrayIcon>

#include "WindowFixture.h"
#include "support/RunEvents.h"

namespace {

// The tray menu's items for the picture shown: back, pause, its file, the trash.
class PictureItems : public WindowFixture {
  protected:
    bool Message(QWidget* parent, MessageKind kind, const QString& text) override {
        WindowFixture::Message(parent, kind, text);
        return answer_;
    }

    void ThreePictures() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Picture(name);
        WriteSettings({{"Optionen", "0"},
                       {"Sequentiell", "1"},
                       {"Sortieren", "1"},
                       {"verzeichnis", pictures_}});
    }

    QAction* Item(const char* name) { return Find<QAction>(QLatin1String(name)); }

    // The items as the menu opens.
    std::vector<bool> Enabled() {
        emit Program().PopupMenu()->aboutToShow();
        std::vector<bool> enabled;
        for (const char* name : {"VorigesBild1", "BildImOrdnerZeigen1", "BildInDenPapierkorb1"})
            enabled.push_back(Item(name)->isEnabled());
        return enabled;
    }

    bool answer_ = true;
};

// The ten items keep their places; the new ones form one group, set apart, right after the
// change.
TEST_F(PictureItems, FormOneGroupRightAfterTheChange) {
    Start();
    QStringList names;
    for (const QAction* action : Program().PopupMenu()->actions())
        names << (action->isSeparator() ? "-" : action->objectName());
    EXPECT_EQ(names,
              QStringList(
                  {"Menzeigen2", "letztesbild1", "DateinamedesletztenBildesindieZwischenablage1",
                   "Menzeigen1", "-", "VorigesBild1", "WechselAnhalten1", "BildImOrdnerZeigen1",
                   "BildInDenPapierkorb1", "-", "RscanBildervzeichnis1", "Hintergrundfarbesetzen1",
                   "VerknpfungInsAutostartmen1", "Hilfe1", "Info2", "Beenden2"}));
    EXPECT_TRUE(Item("WechselAnhalten1")->isCheckable());
    for (const char* name : {"VorigesBild1", "BildImOrdnerZeigen1", "BildInDenPapierkorb1"})
        EXPECT_FALSE(Item(name)->isCheckable()) << name;
}

// Each item is offered only when it has something to act on.
TEST_F(PictureItems, AreOfferedWhenThereIsAPictureToActOn) {
    ThreePictures();
    Start();
    EXPECT_EQ(Enabled(), std::vector<bool>({false, false, false}));
    Item("Menzeigen1")->trigger();
    EXPECT_EQ(Enabled(), std::vector<bool>({false, true, true}));
    Item("Menzeigen1")->trigger();
    EXPECT_EQ(Enabled(), std::vector<bool>({true, true, true}));
    Item("VorigesBild1")->trigger();
    EXPECT_EQ(Core().Lastname(), pictures_ + "b.jpg");
    EXPECT_EQ(Enabled(), std::vector<bool>({false, true, true}));
    QFile::remove(pictures_ + "b.jpg");
    EXPECT_EQ(Enabled(), std::vector<bool>({false, false, false}));
}

// The pause item holds the changes and shows it: checked, and the tray's tooltip says so.
TEST_F(PictureItems, PauseIsCheckedWhileTheChangesAreHeld) {
    Picture("a.jpg");
    Picture("b.jpg");
    WriteSettings({{"Optionen", "3"}, {"Minuten", "1"}, {"verzeichnis", pictures_}});
    Start();
    QAction* pause = Item("WechselAnhalten1");
    pause->trigger();
    EXPECT_TRUE(pause->isChecked());
    EXPECT_TRUE(Core().Paused());
    EXPECT_EQ(Program().Tray()->toolTip(), "Motivkarussell – Wechsel angehalten");
    Advance(120000);
    EXPECT_EQ(wallpapers_.size(), 1u);
    pause->trigger();
    EXPECT_FALSE(pause->isChecked());
    EXPECT_EQ(Program().Tray()->toolTip(), "Motivkarussell");
    Advance(60000);
    EXPECT_EQ(wallpapers_.size(), 2u);
}

// The trash asks first, naming the file; "No" leaves everything as it was, "Yes" moves the
// file and changes to the next picture.
TEST_F(PictureItems, TrashAsksFirstNamingTheFile) {
    ThreePictures();
    const QByteArray dataHome = (root_.path() + "/data").toUtf8();
    qputenv("XDG_DATA_HOME", dataHome);  // this test program's own process
    Start();
    Item("Menzeigen1")->trigger();
    ASSERT_EQ(Core().Lastname(), pictures_ + "b.jpg");

    answer_ = false;
    Item("BildInDenPapierkorb1")->trigger();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages_[0].text, "Das Bild \"" + QDir::toNativeSeparators(pictures_ + "b.jpg") +
                                     "\" in den Papierkorb verschieben?");
    EXPECT_TRUE(QFile::exists(pictures_ + "b.jpg"));
    EXPECT_EQ(Core().Dateiliste().Count(), 3);
    EXPECT_EQ(wallpapers_.size(), 1u);

    answer_ = true;
    Item("BildInDenPapierkorb1")->trigger();
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_FALSE(QFile::exists(pictures_ + "b.jpg"));
    EXPECT_TRUE(QFile::exists(dataHome + "/Trash/files/b.jpg"));
    EXPECT_EQ(Core().Dateiliste().Count(), 2);
    EXPECT_EQ(AppliedFiles().last(), pictures_ + "c.jpg");
}

// Without a file manager on the session bus (here: no bus at all) the folder opens instead.
TEST_F(PictureItems, ShowInFolderOpensTheFolderWithoutAFileManager) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root_.path() + "/no-bus").toUtf8());
    ThreePictures();
    Start();
    Item("Menzeigen1")->trigger();
    Item("BildImOrdnerZeigen1")->trigger();
    ASSERT_TRUE(testsupport::RunEventsUntil([this] { return !openedUrls_.empty(); }, 10000));
    EXPECT_EQ(openedUrls_, std::vector<QUrl>({QUrl::fromLocalFile(pictures_)}));
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
