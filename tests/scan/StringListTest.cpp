// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/StringList.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <random>
#include <stdexcept>

#include "scan/Readable.h"

namespace {

QStringList Fill(StringList& list, const QStringList& entries, bool inOneUpdate) {
    if (inOneUpdate) list.BeginUpdate();
    for (const QString& entry : entries) list.Add(entry);
    if (inOneUpdate) list.EndUpdate();
    return list.Items();
}

// What a sorted list must hold, worked out apart from it: the entries ordered by
// QCollator ignoring case, and of equal ones the first added.
QStringList SortedByQCollatorFirstOfEquals(const QStringList& added) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList expected = added;
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    const auto equal = [&](const QString& a, const QString& b) {
        return collator.compare(a, b) == 0;
    };
    expected.erase(std::unique(expected.begin(), expected.end(), equal), expected.end());
    return expected;
}

// Filled one by one or in one update, a sorted list holds exactly what QCollator's order
// gives: no entry lost, none merged with one it does not equal.
void ExpectSortedAsQCollatorOneByOneAndInOneUpdate(const QStringList& added) {
    const QStringList expected = SortedByQCollatorFirstOfEquals(added);
    for (const bool inOneUpdate : {false, true}) {
        StringList list(true);
        EXPECT_EQ(Fill(list, added, inOneUpdate), expected) << "in one update: " << inOneUpdate;
    }
}

TEST(StringList, UnsortedKeepsOrderAndDuplicates) {
    StringList list;
    const QStringList entries{"b", "A", "a", "b", ""};
    EXPECT_EQ(Fill(list, entries, false), entries);
    EXPECT_THROW(list.At(list.Count()), std::out_of_range);
    EXPECT_THROW(list.At(-1), std::out_of_range);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Fill(list, entries, true), entries);
}

// Texts within Latin-1 and texts beyond it are held side by side; every one comes back
// exactly, through At as through Items, surrogates and NULs included.
TEST(StringList, GivesBackEveryTextExactly) {
    const QStringList entries{"/a/\u00ff\u00b5 \u00e9.jpg",
                              "/a/\u20ac.jpg",
                              "",
                              "/\u65e5\u672c/\u5199\u771f.png",
                              QString::fromUtf16(u"/\U0001F600.png"),
                              QString(QChar(0xD800)) + "/lone",
                              QString::fromUtf16(u"nul\0inside", 10),
                              "/a/plain.jpg"};
    for (const bool inOneUpdate : {false, true}) {
        StringList list;
        EXPECT_EQ(Fill(list, entries, inOneUpdate), entries);
        for (int i = 0; i < entries.size(); ++i) EXPECT_EQ(list.At(i), entries[i]) << i;
    }
}

struct SortCase {
    const char* label;
    QLocale locale;
    QStringList added;
    QStringList expected;
};

class SortedList : public testing::TestWithParam<SortCase> {};

// The same result whether entries come one by one or inside one update.
TEST_P(SortedList, OrdersByLocaleIgnoringCaseAndKeepsTheFirstOfEqualEntries) {
    const SortCase& c = GetParam();
    LocaleScope locale(c.locale);
    for (const bool inOneUpdate : {false, true}) {
        StringList list(true);
        EXPECT_EQ(Fill(list, c.added, inOneUpdate), c.expected) << "in one update: " << inOneUpdate;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SortedList,
    testing::Values(SortCase{"german_umlaut_beside_its_letter",
                             QLocale(QLocale::German, QLocale::Germany),
                             {"/b/Birne.jpg", "/b/\u00e4pfel.jpg", "/b/Apfel.jpg", "/b/zebra.jpg"},
                             {"/b/Apfel.jpg", "/b/\u00e4pfel.jpg", "/b/Birne.jpg", "/b/zebra.jpg"}},
                    SortCase{"german_case_duplicates",
                             QLocale(QLocale::German, QLocale::Germany),
                             {"/x/B.JPG", "/x/a.jpg", "/x/b.jpg", "/x/A.JPG", "/x/a.jpg"},
                             {"/x/a.jpg", "/x/B.JPG"}},
                    // Accents weigh from the end of the text in Canadian French.
                    SortCase{"canadian_french_accents_from_the_end",
                             QLocale(QLocale::French, QLocale::Canada),
                             {"/d/c\u00f4t\u00e9", "/d/cot\u00e9", "/d/c\u00f4te", "/d/cote"},
                             {"/d/cote", "/d/c\u00f4te", "/d/cot\u00e9", "/d/c\u00f4t\u00e9"}},
                    SortCase{"c_locale_case_duplicates",
                             QLocale::c(),
                             {"/x/B.JPG", "/x/a.jpg", "/x/b.jpg", "/x/A.JPG", "/x/c.jpg"},
                             {"/x/a.jpg", "/x/B.JPG", "/x/c.jpg"}},
                    // Letters beyond Latin-1 fold as Qt folds them: the micro sign
                    // equals the capital Greek mu.
                    SortCase{"c_locale_folds_beyond_latin1",
                             QLocale::c(),
                             {"/x/\u0101", "/x/\u00b5", "/x/b", "/x/\u0100", "/x/\u039c",
                              "/x/\u00ff", "/x/\u0178"},
                             {"/x/b", "/x/\u00ff", "/x/\u0101", "/x/\u00b5"}},
                    SortCase{"german_beyond_latin1",
                             QLocale(QLocale::German, QLocale::Germany),
                             {"/b/\u0415.jpg", "/b/\u00e9.jpg", "/b/e.jpg", "/b/\u20ac.jpg",
                              "/b/E.jpg", "/b/\u0435.jpg"},
                             {"/b/\u20ac.jpg", "/b/e.jpg", "/b/\u00e9.jpg", "/b/\u0415.jpg"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A larger mixed fill, sorted as QCollator orders it.
// Texts that share their starts with texts stored before them come back whole: starts
// and distances too long for one byte, a text equal to or shorter than the one it leans
// on, a wide text between narrow ones, a new folder that shares only its parent, and
// sorted insertions that land between texts stored earlier.
TEST(StringList, TextsSharingTheirStartsComeBackWhole) {
    const QString deep = "/" + QString(300, 'd') + "/";
    QStringList entries{deep + "a.jpg",
                        deep + "a.jpg",
                        deep + "a",
                        deep + "ab.jpg",
                        deep + "\u20ac.jpg",
                        deep + "b.jpg",
                        deep + "sub/c.jpg",
                        deep + "sub/d.jpg",
                        "/other/e.jpg",
                        deep + "f.jpg",
                        "plain",
                        "plainer",
                        ""};
    for (int i = 0; i < 2500; ++i)
        entries.append(deep + QString("far/%1.jpg").arg(i * 7919 % 2503));
    entries.append(deep + "a.jpg.last");
    for (const bool inOneUpdate : {false, true}) {
        StringList list;
        EXPECT_EQ(Fill(list, entries, inOneUpdate), entries);
        for (int i = 0; i < entries.size(); ++i) ASSERT_EQ(list.At(i), entries[i]) << i;
    }
    ExpectSortedAsQCollatorOneByOneAndInOneUpdate(entries.mid(0, 200));
}

TEST(StringList, ManyEntriesInOneUpdateMatchOneByOne) {
    LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    std::mt19937 random(7);
    const QStringList stems{"bild", "Bild",    "\u00c4rger", "arger", "a\u0308rger",
                            "zoo",  "Zoo/x y", "m\u00fcll",  "M.ll",  "m_ll"};
    QStringList added;
    for (int i = 0; i < 2500; ++i) {
        added.append(QStringLiteral("/p/%1%2.jpg")
                         .arg(stems[int(random() % stems.size())])
                         .arg(random() % 200));
    }
    ExpectSortedAsQCollatorOneByOneAndInOneUpdate(added);
}

struct PathCase {
    const char* label;
    QLocale locale;
};

class SortedPaths : public testing::TestWithParam<PathCase> {};

// Paths compare as whole texts, not folder by folder: files of folders that differ only
// in case or accents interleave, and a "/" sorts among the other punctuation. The
// folders are added one after another, as a search finds their files, then all again
// in capitals, which are equal and so dropped.
TEST_P(SortedPaths, OrderAsWholeTextsAcrossFolders) {
    LocaleScope locale(GetParam().locale);
    const QStringList folders{"/t/",
                              "/t/Foto/",
                              "/t/foto/",
                              "/t/F\u00f6to/",
                              "/t/Foto.alt/",
                              "/t/Foto_x/",
                              "/t/Foto x/",
                              "/t/Foto-x/",
                              "/t/Foto/Foto/",
                              "/t/Foto/a/",
                              "/t/Fo\u200bto/",
                              "/t/Foto\uff0fa/",
                              "/t/aa/",
                              "/t/\u00e5/",
                              "/t/ch/",
                              "/t/h/",
                              "/t/c\u00f4te/",
                              "/t/cote/",
                              "/t/9/",
                              "/t/10/",
                              "/t/a\u0308/",
                              "/t/\u00e4/",
                              "/u/"};
    const QStringList names{"a.jpg",      "A.jpg",  "a",        "a.jpeg",
                            "\u00e4.jpg", "b.jpg",  "Foto.jpg", "foto",
                            "0.jpg",      "10.jpg", "9.jpg",    "_.jpg",
                            " .jpg",      "aa.jpg", "ch.jpg",   "c\u00f4t\u00e9.jpg",
                            "\u200b.jpg", ".jpg"};
    QStringList added;
    for (const bool capitals : {false, true}) {
        for (const QString& folder : folders) {
            for (const QString& name : names) {
                const QString path = folder + name;
                added.append(capitals ? path.toUpper() : path);
            }
        }
    }
    ExpectSortedAsQCollatorOneByOneAndInOneUpdate(added);
}

// Every pair of printable ASCII characters, "/" among them, under a folder: where the
// locale orders no ASCII string as a unit these keys come from a table of characters,
// elsewhere ("aa" in Danish, "ch" in Czech) from the collator.
TEST_P(SortedPaths, OrderAllAsciiPairsAsTheCollatorDoes) {
    LocaleScope locale(GetParam().locale);
    QStringList added;
    for (char16_t first = 0x20; first < 0x7f; ++first) {
        for (char16_t second = 0x20; second < 0x7f; ++second) {
            added.append(QStringLiteral("/p/%1%2.jpg").arg(QChar(first), QChar(second)));
        }
    }
    ExpectSortedAsQCollatorOneByOneAndInOneUpdate(added);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SortedPaths,
    testing::Values(PathCase{"german", QLocale(QLocale::German, QLocale::Germany)},
                    PathCase{"canadian_french", QLocale(QLocale::French, QLocale::Canada)},
                    PathCase{"danish", QLocale(QLocale::Danish, QLocale::Denmark)},
                    PathCase{"czech", QLocale(QLocale::Czech, QLocale::CzechRepublic)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StringList, SwitchingToSortedOrdersAndDropsDuplicates) {
    LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    StringList list;
    Fill(list, {"c", "B", "a", "b", "A"}, false);
    list.SetSorted(true);
    EXPECT_EQ(list.Items(), QStringList({"a", "B", "c"}));
    list.Add("C");
    list.Add("bb");
    EXPECT_EQ(list.Items(), QStringList({"a", "B", "bb", "c"}));
    list.SetSorted(false);
    list.Add("a");
    EXPECT_EQ(list.Items(), QStringList({"a", "B", "bb", "c", "a"}));
}

TEST(StringList, NestedUpdatesOrderAtTheOutermostEnd) {
    LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    StringList list(true);
    list.Add("m");
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("z");
    list.Add("a");
    list.Add("M");
    list.EndUpdate();
    list.Add("b");
    list.EndUpdate();
    EXPECT_EQ(list.Items(), QStringList({"a", "b", "m", "z"}));
    list.Add("c");  // outside any update it is placed at once
    EXPECT_EQ(list.Items(), QStringList({"a", "b", "c", "m", "z"}));
}

}  // namespace
