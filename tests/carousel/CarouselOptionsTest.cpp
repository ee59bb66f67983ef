// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "carousel/CarouselOptions.h"
#include "settings/IniDocument.h"
#include "support/LocaleScope.h"
#include "support/QtPrinting.h"

namespace {

IniDocument DocumentWith(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("motivkarussell.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    return IniDocument(path);
}

// Stored values go through the limits the window's controls have always set them to.
TEST(CarouselOptions, ReadKeepsEachValueWithinWhatTheWindowCanShow) {
    QTemporaryDir dir;
    const QByteArray section = "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n";
    const struct {
        QByteArray keys;
        CarouselOptions (*expected)();
    } cases[] = {
        {"Optionen=7\r\nbildoptionen=-4\r\nstrecken=3\r\n",
         [] {
             CarouselOptions o;
             o.runMode = 3;
             o.alignment = -1;
             o.stretch = 2;
             return o;
         }},
        {"Minuten=1.239\r\n",
         [] {
             CarouselOptions o;
             o.minutes = 1.24;
             return o;
         }},
        {"Minuten=nan\r\nOptionen=zwei\r\nQuietmode=0\r\nfilter=*.gif\r\n",
         [] {
             CarouselOptions o;
             o.quietMode = false;
             o.filter = "*.gif";
             return o;
         }},
        {"usedateiliste=0\r\nSequentiell=1\r\nSortieren=5\r\nverzeichnis=/bilder/\r\n",
         [] {
             CarouselOptions o;
             o.useListFile = false;
             o.sequential = true;
             o.sorted = true;
             o.folder = "/bilder/";
             return o;
         }},
        {"EigenesBildJeBildschirm=0\r\n",
         [] {
             CarouselOptions o;
             o.pictureForEachMonitor = false;  // once stored, the key stays in the file
             return o;
         }},
        {"EigenesBildJeBildschirm=1\r\n",
         [] {
             CarouselOptions o;
             o.pictureForEachMonitor = true;
             return o;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        EXPECT_EQ(ReadOptions(DocumentWith(dir, section + c.keys)), c.expected());
    }
}

// Without the marker of a whole save the window's keys count for nothing, but the colour
// and the placement, which are kept outside that rule, still do.
TEST(CarouselOptions, WithoutTheMarkerOnlyColourAndPlacementAreRead) {
    QTemporaryDir dir;
    const CarouselOptions read = ReadOptions(DocumentWith(
        dir,
        "[Hintergrund]\r\nFarbe=-1\r\n\r\n[hintergrundbildeinstellungen]\r\nOptionen=3\r\n"
        "Left=40\r\nTop=50\r\n\r\n"));
    CarouselOptions expected;
    expected.backgroundColour = 0xFFFFFF;  // the top byte carries no colour
    expected.placement.left = 40;
    expected.placement.top = 50;
    EXPECT_EQ(read, expected);
}

// A file written under one locale is read alike under another: "," and "." both separate
// the decimals, and neither is ever taken for a thousands separator.
TEST(CarouselOptions, MinutesReadTheSameInEveryLocale) {
    QTemporaryDir dir;
    for (const char* locale : {"C", "de_DE", "en_US", "fr_FR"}) {
        const LocaleScope scope{QLocale(locale)};
        for (const char* stored : {"0,05", "0.05", " 0,05 "}) {
            SCOPED_TRACE(std::string(locale) + " " + stored);
            const QByteArray file =
                QByteArray("[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nMinuten=") +
                stored + "\r\n";
            EXPECT_EQ(ReadOptions(DocumentWith(dir, file)).minutes, 0.05);
        }
        EXPECT_EQ(ReadOptions(DocumentWith(dir,
                                           "[hintergrundbildeinstellungen]\r\n"
                                           "SektionVorhanden=1\r\nMinuten=1,500\r\n"))
                      .minutes,
                  1.5)
            << locale;
    }
}

// Only minutes that are there and are no number count as unreadable; the rest read as
// the window shows them, or are missing.
TEST(CarouselOptions, UnreadableMinutesAreTheStoredTextThatIsNoNumber) {
    QTemporaryDir dir;
    const QByteArray section = "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n";
    const struct {
        QByteArray file;
        std::optional<QString> unreadable;
    } cases[] = {
        {section + "Minuten=zehn\r\n", "zehn"},
        {section + "Minuten=\r\n", ""},
        {section + "Minuten=1e999\r\n", "1e999"},
        {section + "Minuten=nan\r\n", "nan"},
        {section + "Minuten=1,5,0\r\n", "1,5,0"},
        {section + "Minuten=0,05\r\n", std::nullopt},
        {section + "Minuten=-3\r\n", std::nullopt},
        {section, std::nullopt},
        // Without the marker the window's keys do not count at all.
        {"[hintergrundbildeinstellungen]\r\nMinuten=zehn\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const IniDocument doc = DocumentWith(dir, c.file);
        EXPECT_EQ(UnreadableMinutes(doc), c.unreadable);
        if (c.unreadable) {
            EXPECT_EQ(ReadOptions(doc).minutes, CarouselOptions().minutes);
        }
    }
}

TEST(CarouselOptions, WrittenOptionsReadBackEqualAndTheIndexWithThem) {
    QTemporaryDir dir;
    CarouselOptions o;
    o.runMode = 2;
    o.alignment = 3;
    o.stretch = 0;
    o.useListFile = false;
    o.folder = "/home/ü/Bilder/";
    o.filter = "*.png";
    o.minutes = 2.5;
    o.quietMode = false;
    o.sequential = true;
    o.sorted = true;
    o.backgroundColour = 0x00563412;
    o.placement = {372, 504, 17, 23};
    o.pictureForEachMonitor = true;
    IniDocument doc(dir.filePath("motivkarussell.ini"));
    WriteOptions(doc, o, 41);
    doc.UpdateFile();
    const IniDocument back(dir.filePath("motivkarussell.ini"));
    EXPECT_EQ(ReadOptions(back), o);
    EXPECT_EQ(ReadNum(back), 41);
}

// Older copies ignore the key; a file that never had the option gets no key, and one that
// had it keeps it, after every other key of the section, also once it is switched off.
TEST(CarouselOptions, PictureForEachMonitorIsWrittenOnlyOnceItHasBeenSwitchedOn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("motivkarussell.ini");
    const auto sectionAfterWrite = [&](std::optional<bool> option) {
        CarouselOptions o;
        o.pictureForEachMonitor = option;
        IniDocument doc(path);
        WriteOptions(doc, o, 0);
        doc.UpdateFile();
        return IniDocument(path).ReadSection(OptionsSection());
    };
    EXPECT_FALSE(sectionAfterWrite(std::nullopt).contains("EigenesBildJeBildschirm"));
    EXPECT_EQ(sectionAfterWrite(true).last(), "EigenesBildJeBildschirm");
    EXPECT_EQ(sectionAfterWrite(false).last(), "EigenesBildJeBildschirm");
    EXPECT_EQ(ReadOptions(IniDocument(path)).pictureForEachMonitor, false);
}

// A section without its marker is read as a first start, the option off as shown; a key
// standing in it must not switch the option on at the next start.
TEST(CarouselOptions, PictureForEachMonitorOfASectionReadAsFirstStartIsSavedAsShown) {
    QTemporaryDir dir;
    const QString path = dir.filePath("motivkarussell.ini");
    {
        IniDocument doc(path);
        doc.WriteBool(OptionsSection(), "EigenesBildJeBildschirm", true);
        doc.UpdateFile();
    }
    IniDocument doc(path);
    const CarouselOptions shown = ReadOptions(doc);
    EXPECT_FALSE(shown.PictureForEachMonitor());
    WriteOptions(doc, shown, 0);
    doc.UpdateFile();
    EXPECT_EQ(ReadOptions(IniDocument(path)).pictureForEachMonitor, false);
}

// Start-up reads the list only in the run modes that change the picture, with the list in
// use; every other start scans and replaces the file, so it must not be read ahead.
TEST(CarouselOptions, StartReadsTheListOnlyInChangingRunModesWithTheListInUse) {
    QTemporaryDir dir;
    const QString path = dir.filePath("motivkarussell.ini");
    const struct {
        QByteArray keys;
        bool reads;
    } cases[] = {
        {"Optionen=-1\r\n", false},
        {"Optionen=0\r\n", false},
        {"Optionen=1\r\n", true},
        {"Optionen=2\r\n", true},
        {"Optionen=3\r\n", true},
        {"Optionen=3\r\nusedateiliste=0\r\n", false},
        {"Optionen=1\r\nusedateiliste=1\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        const IniDocument doc =
            DocumentWith(dir, "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n" + c.keys);
        EXPECT_EQ(StartReadsListFile(ReadOptions(doc)), c.reads);
        EXPECT_EQ(StartReadsListFile(path), c.reads);
    }
    // A first start scans; so does one whose settings cannot be read.
    EXPECT_FALSE(StartReadsListFile(dir.filePath("none.ini")));
    EXPECT_FALSE(StartReadsListFile(dir.path()));
}

}  // namespace
