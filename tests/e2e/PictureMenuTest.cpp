// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's entries for the picture shown: its folder in the file manager, the trash.
#include "ProgramFixture.h"

#include <QFile>
#include <QUrl>

#include <sys/stat.h>

namespace e2e {
namespace {

// Opens the program's menu (the tray's, which the window shows on a right click) and chooses
// the item of the access key.
void ChooseFromMenu(const QString& window, const QString& key) {
    const auto windows = [] {
        return Output("xdotool", {"search", "--onlyvisible", "--classname", "motivkarussell"})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    const qsizetype before = windows();
    Output("xdotool", {"mousemove", "--window", window, "180", "470", "click", "3"});
    ASSERT_TRUE(WaitFor([&] { return windows() > before; }));
    Output("xdotool", {"key", key});
}

// "Bild im Ordner zeigen" asks the file manager on the session bus to show the picture's
// file, by its URI.
TEST_F(Program, ShowInFolderAsksTheFileManagerToShowThePicture) {
    const QString address = StartSessionBus(bus_);
    ASSERT_FALSE(address.isEmpty());
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
    watcher_.setProcessEnvironment(environment_);
    watcher_.start(MK_FILE_MANAGER, {});
    ASSERT_TRUE(WaitFor([this] {
        watcher_.waitForReadyRead(100);
        return watcher_.canReadLine() && watcher_.readLine().startsWith("ready");
    }));
    // A blank and an umlaut in the name, which the URI carries percent-encoded.
    PngPicture(pictures_ + "rotes Bild ä.png", QColor(255, 0, 0));
    WriteSettings("Optionen=1\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
    StartProgram({"-show"});
    ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
    ASSERT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }));
    ChooseFromMenu(WindowId(kWindowTitle), "o");
    QString request;
    EXPECT_TRUE(WaitFor([&] {
        watcher_.waitForReadyRead(100);
        request += QString::fromUtf8(watcher_.readAll());
        return request.contains('\n');
    }));
    EXPECT_EQ(request.trimmed(),
              "ShowItems " + QUrl::fromLocalFile(pictures_ + "rotes Bild ä.png").toEncoded());
    EXPECT_EQ(EndProgram(), 0);
}

// "Bild in den Papierkorb" asks, then moves the picture into the trash of the user's data
// folder with its note of where it came from, and the list file loses it. A folder the
// user may not change keeps the picture: the program, run as an ordinary user (write bits
// do not stop root), says why and changes nothing.
TEST_F(Program, TrashMovesThePictureOrSaysWhyItCannot) {
    const QString trash = root_.path() + "/XDG_DATA_HOME/Trash/";
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
        PngPicture(pictures_ + "red.png", QColor(255, 0, 0));
        PngPicture(pictures_ + "blue.png", QColor(0, 0, 255));
        WriteSettings("Optionen=3\r\nMinuten=0\r\nSortieren=1\r\nSequentiell=1\r\nverzeichnis=" +
                      pictures_.toUtf8() + "\r\n");
        ASSERT_TRUE(AsOrdinaryUser()) << "cannot run the program as an ordinary user";
        StartProgram({"-show"});
        ASSERT_TRUE(WaitFor([] { return WindowVisible(kWindowTitle); }));
        ASSERT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#FF0000"; }));
        ASSERT_TRUE(FileBytes(ListFile()).contains("red.png"));
        if (readOnly) {
            ASSERT_EQ(::chmod(pictures_.toLocal8Bit().constData(), 0555), 0);
        }

        ChooseFromMenu(WindowId(kWindowTitle), "p");
        ASSERT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
        const QString question = WindowId("^Motivkarussell$");
        PressKeysIn(question, {"Return"});  // "Ja", the default
        // The question closes; the failure's box may open at once.
        ASSERT_TRUE(WaitFor([&] { return WindowId("^Motivkarussell$") != question; }));
        if (readOnly) {
            EXPECT_TRUE(WaitFor([] { return WindowVisible("^Motivkarussell$"); }));
            EXPECT_TRUE(QFile::exists(pictures_ + "red.png"));
            EXPECT_FALSE(QFile::exists(trash + "files/red.png"));
            EXPECT_FALSE(QFile::exists(trash + "info/red.png.trashinfo"));
            EXPECT_TRUE(FileBytes(ListFile()).contains("red.png"));
            EXPECT_EQ(RootPixel(1000, 740), "#FF0000");
            ::chmod(pictures_.toLocal8Bit().constData(), 0755);
        } else {
            EXPECT_TRUE(WaitFor([] { return RootPixel(1000, 740) == "#0000FF"; }));
            EXPECT_FALSE(QFile::exists(pictures_ + "red.png"));
            EXPECT_TRUE(QFile::exists(trash + "files/red.png"));
            EXPECT_TRUE(
                FileBytes(trash + "info/red.png.trashinfo")
                    .contains("\nPath=" + QUrl::toPercentEncoding(pictures_ + "red.png", "/")));
            const QByteArray listed = FileBytes(ListFile());
            EXPECT_FALSE(listed.contains("red.png")) << listed.toStdString();
            EXPECT_TRUE(listed.contains("blue.png")) << listed.toStdString();
        }
        EXPECT_EQ(EndProgramPromptly(SIGTERM), 0);
    }
}

}  // namespace
}  // namespace e2e
