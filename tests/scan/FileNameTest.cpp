// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/FileName.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

struct NameBytes {
    const char* label;
    std::string bytes;
};

class FileNameRoundTrip : public testing::TestWithParam<NameBytes> {};

TEST_P(FileNameRoundTrip, EncodeGivesBackTheBytesDecodeSaw) {
    const std::string& bytes = GetParam().bytes;
    const QByteArray again = EncodeFileName(DecodeFileName(bytes));
    EXPECT_EQ(again.toStdString(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameRoundTrip,
    testing::Values(NameBytes{"ascii", "Bild 01.jpg"}, NameBytes{"umlaut", "M\xc3\xbcnchen.jpg"},
                    NameBytes{"latin1", "M\xfcnchen.jpg"}, NameBytes{"lone_ff", "\xff"},
                    NameBytes{"truncated", "a\xc3"}, NameBytes{"overlong", "\xc0\xaf.jpg"},
                    NameBytes{"encoded_surrogate", "\xed\xa0\x80x"},
                    // U+10080 ends in the low surrogate DC80, the first escape value.
                    NameBytes{"astral_then_bad", "\xf0\x90\x82\x80\x80"},
                    NameBytes{"bad_then_astral", "\x80\xf0\x90\x82\x80"},
                    // Found by fuzzing: U+FEFF is a character in a name, not a mark.
                    NameBytes{"leading_feff", "\xef\xbb\xbf.jpg"},
                    NameBytes{"bad_then_feff", "\x80\xef\xbb\xbf"},
                    NameBytes{"emoji", "\xf0\x9f\x93\xb7.png"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FileName, ValidUtf8DecodesAsQtDoes) {
    for (const char* bytes : {"plain.jpg", "\xc3\x84pfel.png", "\xf0\x9f\x93\xb7"}) {
        EXPECT_EQ(DecodeFileName(bytes), QFile::decodeName(bytes)) << bytes;
        EXPECT_EQ(EncodeFileName(QFile::decodeName(bytes)), QByteArray(bytes)) << bytes;
    }
}

TEST(FileName, DifferentBadBytesStayDifferent) {
    EXPECT_NE(DecodeFileName("a\xfe"), DecodeFileName("a\xff"));
    EXPECT_NE(DecodeFileName("a\xfe"), DecodeFileName("a\xef\xbf\xbd"));  // U+FFFD itself
}

TEST(FileName, PartsSplitAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    for (const Case& c :
         {Case{"/home/a/b.c.jpg", "/home/a/", "b.c.jpg"}, Case{"/b.jpg", "/", "b.jpg"},
          Case{"b.jpg", "", "b.jpg"}, Case{"/home/a/", "/home/a/", ""}, Case{"", "", ""}}) {
        EXPECT_EQ(FolderPart(QString(c.path)), c.folder) << c.path;
        EXPECT_EQ(FileNamePart(QString(c.path)), c.name) << c.path;
    }
}

// A dot in a folder name is no extension.
TEST(FileName, ChangeFileExtReplacesOnlyTheNamesLastExtension) {
    const struct {
        const char* path;
        const char* changed;
    } cases[] = {{"/a/motivkarussell.ini", "/a/motivkarussell.bak"},
                 {"/a/x.tar.ini", "/a/x.tar.bak"},
                 {"/a.b/settings", "/a.b/settings.bak"},
                 {"/a/.hidden", "/a/.bak"},
                 {"name", "name.bak"}};
    for (const auto& c : cases)
        EXPECT_EQ(ChangeFileExt(QString(c.path), u".bak"), c.changed) << c.path;
}

}  // namespace
