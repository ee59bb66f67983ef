// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/Collation.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <string_view>

#include "scan/FileName.h"
#include "scan/Readable.h"

namespace {

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A name as read from a disk where it is not UTF-8.
QString Bytes(std::string_view bytes) {
    return DecodeFileName(bytes);
}

// The reader's way of giving a text: copied into the scratch, whose earlier text it
// overwrites.
QStringView Place(const QString& text, QString& scratch) {
    scratch.resize(text.size());
    std::copy(text.begin(), text.end(), scratch.begin());
    return scratch;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The texts of each group are equal; the groups ascend.
struct OrderCase {
    const char* label;
    QLocale locale;
    std::vector<QStringList> groups;
};

class CollationOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(CollationOrder, ComparesEveryPairAsTheTableAndQCollatorDo) {
    const OrderCase& c = GetParam();
    LocaleScope locale(c.locale);
    const Collation collation;
    QCollator qt;
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    for (size_t ga = 0; ga < c.groups.size(); ++ga) {
        for (size_t gb = 0; gb < c.groups.size(); ++gb) {
            const int expected = (ga > gb) - (ga < gb);
            for (const QString& a : c.groups[ga]) {
                for (const QString& b : c.groups[gb]) {
                    EXPECT_EQ(Sign(collation.Compare(a, b)), expected)
                        << Readable(a) << " against " << Readable(b);
                    // QCollator puts an empty text before every other, even one whose
                    // characters have no weight.
                    if (a.isEmpty() || b.isEmpty()) continue;
                    EXPECT_EQ(Sign(qt.compare(a, b)), expected)
                        << "QCollator: " << Readable(a) << " against " << Readable(b);
                }
            }
        }
    }
}

// All texts under one folder and without it: the start all items share is left out of
// their keys, which must not cut a unit such as Danish "aa" or Czech "ch". A sort that
// read two items into one scratch would compare a text with itself.
TEST_P(CollationOrder, SortedDistinctKeepsTheFirstAddedOfEachGroupInOrder) {
    const OrderCase& c = GetParam();
    LocaleScope locale(c.locale);
    const Collation collation;
    for (const QString folder : {"", "/home/u/Bilder/Urlaub 2023/"}) {
        // The last text of each group first, the groups backwards, then the rest.
        QStringList added;
        QStringList expected;
        for (auto group = c.groups.rbegin(); group != c.groups.rend(); ++group)
            added.append(folder + group->back());
        for (const QStringList& group : c.groups) {
            for (qsizetype i = 0; i + 1 < group.size(); ++i) added.append(folder + group[i]);
            expected.append(folder + group.back());
        }
        const std::vector<qsizetype> kept = collation.SortedDistinct(
            added.size(),
            [&](qsizetype index, QString& scratch) { return Place(added[index], scratch); });
        QStringList got;
        for (const qsizetype index : kept) got.append(added[index]);
        ASSERT_EQ(got.size(), expected.size()) << "folder " << Readable(folder);
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], expected[i])
                << Readable(got[i]) << " in place of " << Readable(expected[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CollationOrder,
    testing::Values(
        OrderCase{"german",
                  QLocale(QLocale::German, QLocale::Germany),
                  {{"", U(u"\u200b")},
                   {"-"},
                   {"/"},
                   {"0"},
                   {"01"},
                   {"1"},
                   {"10"},
                   {"9"},
                   {"a", "A", U(u"a\u200b")},
                   {U(u"\u00e4"), U(u"\u00c4"), U(u"a\u0308")},
                   {"a b"},
                   {"a_b"},
                   {"a/b"},
                   {"a1"},
                   {"ab", "AB", "aB"},
                   {U(u"\u00e4b"), U(u"A\u0308B")},
                   {"ac"},
                   {Bytes("a\xE9")},
                   {U(u"a\uFFFD")},
                   {"e", "E"},
                   {U(u"\u00e9"), U(u"E\u0301")},
                   {"strasse", "STRASSE"},
                   {U(u"stra\u00dfe")},
                   {"z", "Z"},
                   {U(u"\u65e5")},
                   {Bytes("\xC9")},
                   {Bytes("\xE8")},
                   {Bytes("\xE9")},
                   {U(u"\uFFFD")}}},
        // Every text starts with "/p/a", and the shortest is all of that.
        OrderCase{"danish_shared_start",
                  QLocale(QLocale::Danish, QLocale::Denmark),
                  {{"/p/a"}, {"/p/ab"}, {"/p/az"}, {U(u"/p/a\u00f8")}, {"/p/aa"}, {"/p/aab"}}},
        // "aa" is one letter after "ø".
        OrderCase{"danish",
                  QLocale(QLocale::Danish, QLocale::Denmark),
                  {{"/p/a"},
                   {"/p/ab"},
                   {"/p/az"},
                   {U(u"/p/a\u00e6")},
                   {U(u"/p/a\u00f8")},
                   {"/p/aa", "/p/Aa", "/p/AA", U(u"/p/\u00e5"), U(u"/p/\u00c5")}}},
        // "ch" is one letter after "h".
        OrderCase{"czech",
                  QLocale(QLocale::Czech, QLocale::CzechRepublic),
                  {{"/p/c", "/p/C"}, {"/p/cz"}, {"/p/h"}, {"/p/ch", "/p/CH", "/p/Ch"}, {"/p/i"}}},
        // Every text starts with "/p/c", and the shortest is all of that.
        OrderCase{"czech_shared_start",
                  QLocale(QLocale::Czech, QLocale::CzechRepublic),
                  {{"/p/c"}, {"/p/cz"}, {"/p/ch"}, {"/p/chz"}}},
        // The capital of "i" is the dotted one, the small of "I" the dotless one.
        OrderCase{"turkish",
                  QLocale(QLocale::Turkish, QLocale::Turkey),
                  {{"h"}, {"I", U(u"\u0131")}, {"i", U(u"\u0130")}, {"j"}}},
        // Accents weigh from the end of the text.
        OrderCase{"canadian_french",
                  QLocale(QLocale::French, QLocale::Canada),
                  {{"cote"}, {U(u"c\u00f4te")}, {U(u"cot\u00e9")}, {U(u"c\u00f4t\u00e9")}}},
        // UTF-16 code units folded to small letters: "_" before letters, no
        // normalisation, pairs of surrogates before U+E000.
        OrderCase{"c",
                  QLocale::c(),
                  {{""},
                   {"-"},
                   {"/"},
                   {"0"},
                   {"01"},
                   {"1"},
                   {"10"},
                   {"9"},
                   {"["},
                   {"_"},
                   {"a", "A"},
                   {"a b"},
                   {"a/b"},
                   {"a1"},
                   {"a_b"},
                   {"ab", "AB"},
                   {U(u"a\u0308")},
                   {"b", "B"},
                   {"z", "Z"},
                   {U(u"\u00df"), U(u"\u1e9e")},
                   {U(u"\u00e4"), U(u"\u00c4")},
                   {U(u"\u00b5"), U(u"\u039c"), U(u"\u03bc")},
                   {U(u"\u200b")},
                   {U(u"\U0001F600")},
                   {Bytes("\xC9")},
                   {Bytes("\xE9")},
                   {U(u"\uE000")},
                   {U(u"\uFF21"), U(u"\uFF41")},
                   {U(u"\uFFFD")}}}),
    [](const auto& info) { return std::string(info.param.label); });

struct LocaleCase {
    const char* label;
    QLocale locale;
};

// Paths of folders found one after another, some found again later, from pieces that
// catch the keys out where they are pieced together: units of two letters, accents as
// marks of their own, case, digits, punctuation, "/" inside names' neighbours, lone
// surrogates from bytes that are not UTF-8, and characters beyond U+FFFF.
QStringList MakePaths(bool oneRoot, unsigned seed) {
    const QStringList pieces{"a",
                             "A",
                             "aa",
                             U(u"\u00e5"),
                             U(u"a\u0308"),
                             "ch",
                             "C",
                             "h",
                             "I",
                             U(u"\u0131"),
                             "i",
                             U(u"\u0130"),
                             "0",
                             "1",
                             "10",
                             "9",
                             " ",
                             "_",
                             "-",
                             ".",
                             "ss",
                             U(u"\u00df"),
                             Bytes("\xE9"),
                             Bytes("\xC9"),
                             U(u"\u65e5"),
                             U(u"\U0001F600"),
                             U(u"\u200b"),
                             "cote",
                             U(u"c\u00f4t\u00e9"),
                             "jpg"};
    const QStringList roots =
        oneRoot ? QStringList{"/home/u/Bilder/"} : QStringList{"/home/u/Bilder/", "/", "rel/", ""};
    std::mt19937 random(seed);
    const auto pick = [&](const QStringList& from) {
        return from[static_cast<qsizetype>(random() % static_cast<unsigned>(from.size()))];
    };
    const auto word = [&] {
        QString text;
        for (unsigned n = 1 + random() % 3; n > 0; --n) text += pick(pieces);
        return text;
    };
    QStringList folders;
    QStringList paths;
    if (!oneRoot) paths.append("");
    while (paths.size() < 1200) {
        QString folder;
        if (!folders.isEmpty() && random() % 3 == 0) {
            folder = pick(folders);
        } else {
            folder = pick(roots);
            for (unsigned depth = random() % 3; depth > 0; --depth) folder += word() + '/';
            folders.append(folder);
        }
        for (unsigned n = 1 + random() % 8; n > 0; --n)
            paths.append(folder + word() + (random() % 2 ? ".jpg" : ""));
    }
    return paths;
}

class CollationPaths : public testing::TestWithParam<LocaleCase> {};

// The bulk sort gives what a plain stable sort by Compare does, keeping the first of
// equal items, for lists of every length from none up.
TEST_P(CollationPaths, SortedDistinctMatchesAStableSortByCompare) {
    LocaleScope locale(GetParam().locale);
    const Collation collation;
    for (const bool oneRoot : {true, false}) {
        const QStringList all = MakePaths(oneRoot, oneRoot ? 11 : 12);
        for (const qsizetype count : {qsizetype{0}, qsizetype{1}, qsizetype{2}, all.size()}) {
            const QStringList paths = all.first(count);
            std::vector<qsizetype> expected(static_cast<size_t>(count));
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
                return collation.Compare(paths[a], paths[b]) < 0;
            });
            expected.erase(std::unique(expected.begin(), expected.end(),
                                       [&](qsizetype a, qsizetype b) {
                                           return collation.Compare(paths[a], paths[b]) == 0;
                                       }),
                           expected.end());

            const std::vector<qsizetype> kept = collation.SortedDistinct(
                count,
                [&](qsizetype index, QString& scratch) { return Place(paths[index], scratch); });
            ASSERT_EQ(kept.size(), expected.size()) << "one root " << oneRoot << ", " << count;
            for (size_t i = 0; i < kept.size(); ++i) {
                ASSERT_EQ(kept[i], expected[i])
                    << Readable(paths[kept[i]]) << " in place of " << Readable(paths[expected[i]]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CollationPaths,
    testing::Values(LocaleCase{"german", QLocale(QLocale::German, QLocale::Germany)},
                    LocaleCase{"danish", QLocale(QLocale::Danish, QLocale::Denmark)},
                    LocaleCase{"czech", QLocale(QLocale::Czech, QLocale::CzechRepublic)},
                    LocaleCase{"turkish", QLocale(QLocale::Turkish, QLocale::Turkey)},
                    LocaleCase{"canadian_french", QLocale(QLocale::French, QLocale::Canada)},
                    LocaleCase{"japanese", QLocale(QLocale::Japanese, QLocale::Japan)},
                    LocaleCase{"c", QLocale::c()}),
    [](const auto& info) { return std::string(info.param.label); });

// "ä" goes with "a" in German and after "z" in Swedish.
TEST(Collation, KeepsTheLocaleOfWhenItWasMade) {
    std::optional<Collation> german;
    {
        LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
        german.emplace();
    }
    LocaleScope locale(QLocale(QLocale::Swedish, QLocale::Sweden));
    const Collation copy = *german;
    EXPECT_LT(german->Compare(U(u"\u00e4"), u"z"), 0);
    EXPECT_LT(copy.Compare(U(u"\u00e4"), u"z"), 0);
    EXPECT_GT(Collation().Compare(U(u"\u00e4"), u"z"), 0);
}

}  // namespace
