// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ListFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "scan/FileName.h"
#include "settings/SettingsTestSupport.h"

namespace {

class ListFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name = QStringLiteral("Wallpaper.list")) const {
        return dir_.filePath(name);
    }
    static StringList ListOf(const QStringList& entries, bool sorted = false) {
        StringList list(sorted);
        for (const QString& entry : entries) list.Add(entry);
        return list;
    }

    QTemporaryDir dir_;
};

TEST_F(ListFileTest, SaveWritesCrLfAfterEveryLineInUtf8WithoutMark) {
    struct Case {
        const char* name;
        QStringList entries;
        TextEncoding encoding;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"entries",
         {"/home/anna/Bilder/a.jpg", "", QString::fromUtf8("/home/anna/Bilder/Grüße/ö.png")},
         TextEncoding::Utf8,
         "/home/anna/Bilder/a.jpg\r\n\r\n/home/anna/Bilder/Gr\xC3\xBC\xC3\x9F"
         "e/\xC3\xB6.png\r\n"},
        {"empty list", {}, TextEncoding::Utf8, ""},
        {"empty list with mark", {}, TextEncoding::Utf8WithMark, "\xEF\xBB\xBF"},
        {"one empty entry", {""}, TextEncoding::Utf8, "\r\n"},
    };
    for (const Case& c : cases) {
        TextEncoding encoding = c.encoding;
        SaveListFile(Path(), ListOf(c.entries), encoding);
        EXPECT_EQ(ReadBytes(Path()), c.bytes) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
    }
}

TEST_F(ListFileTest, LoadSplitsAtEveryLineEndAndStopsAtNul) {
    struct Case {
        QByteArray bytes;
        QStringList entries;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"", {}},
        {QByteArray("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {QByteArray("\0a", 2), {}},
        {"  blanks are kept  \r\n", {"  blanks are kept  "}},
    };
    for (const Case& c : cases) {
        WriteBytes(Path(), c.bytes);
        StringList list = ListOf({"old entry"});
        TextEncoding encoding = TextEncoding::Utf16BE;
        LoadListFile(Path(), list, encoding);
        EXPECT_EQ(list.Items(), c.entries) << c.bytes.toStdString();
        EXPECT_EQ(encoding, TextEncoding::Utf8);
    }
}

// Long files are read piece by piece; a line end must count wherever it falls.
TEST_F(ListFileTest, LineEndsNear64KiBAreSplitLikeAnyOther) {
    struct Ending {
        QByteArray bytes;
        QStringList after;
    };
    const Ending endings[] = {
        {"\r\nb", {"b"}}, {"\rb", {"b"}}, {"\r\r\n", {""}}, {"\n\n", {""}}, {"\n\rx", {"", "x"}},
    };
    for (const int length : {65534, 65535, 65536, 65537}) {
        const QByteArray first(length, 'a');
        for (const Ending& ending : endings) {
            WriteBytes(Path(), first + ending.bytes);
            StringList list;
            TextEncoding encoding = TextEncoding::Utf8;
            LoadListFile(Path(), list, encoding);
            EXPECT_EQ(list.Items(), QStringList{QString::fromLatin1(first)} + ending.after)
                << length << " " << ending.bytes.toStdString();
        }
    }
}

TEST_F(ListFileTest, LongFilesStopAtNulAndKeepNameBytesFoundLate) {
    QByteArray bytes;
    QStringList entries;
    for (int i = 0; i < 20000; ++i) {
        const QString entry = QStringLiteral("/home/anna/Bilder/%1.jpg").arg(i);
        bytes += entry.toLatin1() + "\r\n";
        entries.append(entry);
    }
    StringList list;
    TextEncoding encoding = TextEncoding::Utf8;

    WriteBytes(Path(), bytes + "/letzte.jpg" + QByteArray(1, '\0') + "/danach.jpg\r\n");
    LoadListFile(Path(), list, encoding);
    EXPECT_EQ(list.Items(), entries + QStringList{"/letzte.jpg"});
    EXPECT_EQ(encoding, TextEncoding::Utf8);

    WriteBytes(Path(), bytes +
                           "/M\xFCnchen.jpg\r\n/Gr\xC3\xBC\xC3\x9F"
                           "e.jpg\r\n");
    LoadListFile(Path(), list, encoding);
    const QStringList late = {DecodeFileName("/M\xFCnchen.jpg"), QString::fromUtf8("/Grüße.jpg")};
    EXPECT_EQ(list.Items(), entries + late);
    EXPECT_EQ(encoding, TextEncoding::Utf8);
}

TEST_F(ListFileTest, TheEncodingReadIsKeptForLaterSaves) {
    const QString umlaut = QString::fromUtf8("/bilder/Grüße €.jpg");
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QString entry;
        QByteArray savedWithNewEntry;
    };
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF/a.jpg\r\n", TextEncoding::Utf8WithMark, "/a.jpg",
         "\xEF\xBB\xBF/a.jpg\r\n/bilder/Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC.jpg\r\n"},
        {"UTF-16 LE", QByteArray("\xFF\xFE/\0a\0\r\0\n\0", 10), TextEncoding::Utf16LE, "/a",
         QByteArray(
             "\xFF\xFE/\0a\0\r\0\n\0/\0b\0i\0l\0d\0e\0r\0/\0G\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20."
             "\0j\0p\0g\0\r\0\n\0",
             52)},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0/\0a\0\r\0\n", 10), TextEncoding::Utf16BE, "/a",
         QByteArray(
             "\xFE\xFF\0/\0a\0\r\0\n\0/\0b\0i\0l\0d\0e\0r\0/\0G\0r\0\xFC\0\xDF\0e\0 \x20\xAC\0."
             "\0j\0p\0g\0\r\0\n",
             52)},
        {"UTF-8 without mark", "/a.jpg\r\n", TextEncoding::Utf8, "/a.jpg",
         "/a.jpg\r\n/bilder/Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC.jpg\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(Path(), c.bytes);
        StringList list;
        TextEncoding encoding = TextEncoding::Utf8;
        LoadListFile(Path(), list, encoding);
        EXPECT_EQ(encoding, c.encoding) << c.name;
        EXPECT_EQ(list.Items(), QStringList{c.entry}) << c.name;

        SaveListFile(Path(), list, encoding);
        EXPECT_EQ(ReadBytes(Path()), c.bytes) << c.name << ": not written back unchanged";
        list.Add(umlaut);
        SaveListFile(Path(), list, encoding);
        EXPECT_EQ(ReadBytes(Path()), c.savedWithNewEntry) << c.name;
    }
}

// Photos copied from old Windows disks carry Latin-1 names; a list read back must name
// the same files, whatever encoding the list is kept in.
TEST_F(ListFileTest, NamesThatAreNotUtf8KeepTheirBytesInEveryEncoding) {
    const QStringList entries = {DecodeFileName("/fotos/caf\xE9.jpg"),
                                 QString::fromUtf8("/fotos/Grüße.jpg"),
                                 DecodeFileName("/fotos/\xC3(\xE2\x82.jpg")};
    const TextEncoding encodings[] = {TextEncoding::Utf8, TextEncoding::Utf8WithMark,
                                      TextEncoding::Utf16LE, TextEncoding::Utf16BE};
    for (const TextEncoding written : encodings) {
        TextEncoding encoding = written;
        SaveListFile(Path(), ListOf(entries), encoding);
        StringList reread;
        LoadListFile(Path(), reread, encoding);
        EXPECT_EQ(encoding, written);
        ASSERT_EQ(reread.Count(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(EncodeFileName(reread.Items()[i]), EncodeFileName(entries[i]))
                << int(written) << " entry " << i;
        }
    }
    TextEncoding encoding = TextEncoding::Utf8;
    SaveListFile(Path(), ListOf(entries), encoding);
    EXPECT_EQ(ReadBytes(Path()),
              "/fotos/caf\xE9.jpg\r\n/fotos/Gr\xC3\xBC\xC3\x9F"
              "e.jpg\r\n/fotos/\xC3(\xE2\x82.jpg\r\n");
}

// Found by fuzzing: bytes around a U+FEFF inside a line, and a line that starts with one.
TEST_F(ListFileTest, ByteOrderMarksInsideTheTextAreKeptAsText) {
    const QByteArray cases[] = {"\xC3\xEF\xBB\xBF\x8C]", "/a.jpg\r\n\xEF\xBB\xBF/b.jpg",
                                "\xEF\xBB\xBF\xEF\xBB\xBF/c.jpg"};
    for (const QByteArray& bytes : cases) {
        WriteBytes(Path(), bytes);
        StringList list;
        TextEncoding encoding = TextEncoding::Utf8;
        LoadListFile(Path(), list, encoding);
        const QStringList read = list.Items();
        SaveListFile(Path(), list, encoding);
        StringList reread;
        LoadListFile(Path(), reread, encoding);
        EXPECT_EQ(reread.Items(), read) << bytes.toHex().toStdString();
        EXPECT_EQ(ReadBytes(Path()), bytes + "\r\n") << bytes.toHex().toStdString();
    }
}

TEST_F(ListFileTest, LoadAddsThroughTheListsOwnRule) {
    WriteBytes(Path(), "/b.jpg\r\n/A.jpg\r\n/a.JPG\r\n/c.jpg\r\n/b.jpg\r\n");
    StringList sorted(true);
    TextEncoding encoding = TextEncoding::Utf8;
    LoadListFile(Path(), sorted, encoding);
    EXPECT_EQ(sorted.Items(), QStringList({"/A.jpg", "/b.jpg", "/c.jpg"}));

    StringList unsorted;
    LoadListFile(Path(), unsorted, encoding);
    EXPECT_EQ(unsorted.Items(), QStringList({"/b.jpg", "/A.jpg", "/a.JPG", "/c.jpg", "/b.jpg"}));
}

TEST_F(ListFileTest, FailuresRaiseTheUsersErrorAndKeepWhatIsThere) {
    StringList list = ListOf({"/kept.jpg"});
    TextEncoding encoding = TextEncoding::Utf8WithMark;
    EXPECT_THROW(LoadListFile(Path("missing.list"), list, encoding), std::runtime_error);
    QDir(dir_.path()).mkdir("folder.list");
    EXPECT_THROW(LoadListFile(Path("folder.list"), list, encoding), std::runtime_error);
    EXPECT_EQ(list.Items(), QStringList{"/kept.jpg"});
    EXPECT_EQ(encoding, TextEncoding::Utf8WithMark);

    try {
        SaveListFile(Path("missing-folder/Wallpaper.list"), list, encoding);
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("missing-folder/Wallpaper.list"))
            << error.what();
    }
}

// Start-up reads the list while the window is built; the window must get what loading
// then would have given it, and a later load (after a rescan) the file as it is by then.
TEST_F(ListFileTest, PrefetchGivesWhatLoadingGivesAndLaterLoadsReadAgain) {
    WriteBytes(Path(), "\xEF\xBB\xBF/b.jpg\r\n/A.jpg\r\n/a.JPG\r\n/b.jpg\r\n");
    for (const bool sorted : {false, true}) {
        StringList expected(sorted);
        TextEncoding expectedEncoding = TextEncoding::Utf8;
        LoadListFile(Path(), expected, expectedEncoding);

        ListFilePrefetch prefetch(Path());
        StringList list = ListOf({"/old.jpg"}, sorted);
        TextEncoding encoding = TextEncoding::Utf8;
        prefetch.Load(Path(), list, encoding);
        EXPECT_EQ(list.Items(), expected.Items()) << sorted;
        EXPECT_EQ(list.IsSorted(), sorted);
        EXPECT_EQ(encoding, TextEncoding::Utf8WithMark) << sorted;

        WriteBytes(Path(), "/c.jpg\r\n");
        prefetch.Load(Path(), list, encoding);
        EXPECT_EQ(list.Items(), QStringList{"/c.jpg"}) << sorted;
        EXPECT_EQ(encoding, TextEncoding::Utf8) << sorted;
        WriteBytes(Path(), "\xEF\xBB\xBF/b.jpg\r\n/A.jpg\r\n/a.JPG\r\n/b.jpg\r\n");
    }
    // A load of another file is not answered from the prefetch.
    WriteBytes(Path("other.list"), "/other.jpg\r\n");
    ListFilePrefetch prefetch(Path());
    StringList list;
    TextEncoding encoding = TextEncoding::Utf8;
    prefetch.Load(Path("other.list"), list, encoding);
    EXPECT_EQ(list.Items(), QStringList{"/other.jpg"});

    // Nor is a load after the unused result was released.
    ListFilePrefetch released(Path());
    released.Release();
    WriteBytes(Path(), "/after.jpg\r\n");
    released.Load(Path(), list, encoding);
    EXPECT_EQ(list.Items(), QStringList{"/after.jpg"});
}

TEST_F(ListFileTest, PrefetchFailuresRaiseTheErrorAndKeepWhatIsThere) {
    QDir(dir_.path()).mkdir("folder.list");
    for (const char* name : {"missing.list", "folder.list"}) {
        ListFilePrefetch prefetch(Path(name));
        StringList list = ListOf({"/kept.jpg"});
        TextEncoding encoding = TextEncoding::Utf16LE;
        EXPECT_THROW(prefetch.Load(Path(name), list, encoding), std::runtime_error) << name;
        EXPECT_EQ(list.Items(), QStringList{"/kept.jpg"}) << name;
        EXPECT_EQ(encoding, TextEncoding::Utf16LE) << name;
    }
}

TEST_F(ListFileTest, FullDiskKeepsThePreviousListFile) {
    SmallDisk disk(Path("small"), 16);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    const QString path = Path("small/Wallpaper.list");
    TextEncoding encoding = TextEncoding::Utf8;
    SaveListFile(path, ListOf({QString(6000, u'a')}), encoding);
    const QByteArray before = ReadBytes(path);

    QStringList many;
    for (int i = 0; i < 1000; ++i) many.append(QStringLiteral("/home/anna/Bilder/%1.jpg").arg(i));
    EXPECT_THROW(SaveListFile(path, ListOf(many), encoding), std::runtime_error);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QDir(Path("small")).entryList(QDir::Files), QStringList{"Wallpaper.list"});
}

}  // namespace
