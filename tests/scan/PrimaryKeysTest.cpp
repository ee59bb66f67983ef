// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/PrimaryKeys.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <string_view>

#include "scan/FileName.h"
#include "scan/Readable.h"

namespace {

using Key = std::vector<uint8_t>;
using CollatorPtr = std::unique_ptr<UCollator, void (*)(UCollator*)>;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A name as read from a disk where it is not UTF-8.
QString Bytes(std::string_view bytes) {
    return DecodeFileName(bytes);
}

// Set up as Collation sets up its collator; "shifted" makes punctuation weightless.
CollatorPtr OpenCollator(const char* locale, bool shifted) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(locale, &status), ucol_close);
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING,
                      shifted ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    return collator;
}

CollatorPtr PrimaryCopy(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr primary(ucol_clone(collator, &status), ucol_close);
    ucol_setAttribute(primary.get(), UCOL_STRENGTH, UCOL_PRIMARY, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return primary;
}

// ICU's own key, without its closing NUL.
Key IcuKey(const UCollator* collator, QStringView text) {
    const auto* utf16 = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    Key key(static_cast<size_t>(ucol_getSortKey(collator, utf16, length, nullptr, 0)));
    ucol_getSortKey(collator, utf16, length, key.data(), static_cast<int32_t>(key.size()));
    key.pop_back();
    return key;
}

Key KeyOf(const PrimaryKeys& keys, QStringView text) {
    Key key;
    keys.Append(text, key);
    return key;
}

struct CollatorCase {
    const char* locale;
    bool shifted;
};

class PrimaryKeysOf : public testing::TestWithParam<CollatorCase> {
  protected:
    PrimaryKeysOf() : collator_(OpenCollator(GetParam().locale, GetParam().shifted)) {}
    CollatorPtr collator_;
};

// Every one- and two-character ASCII text, from the table where the locale allows one,
// and texts beyond ASCII, from the collator: the same bytes as ICU's, appended after
// what the vector held, with no zero byte that would end them early for strcmp.
TEST_P(PrimaryKeysOf, AreIcusPrimaryKeysAppended) {
    const PrimaryKeys keys(collator_.get());
    const CollatorPtr primary = PrimaryCopy(collator_.get());
    QStringList texts{"",
                      "ch",
                      "Ch",
                      "aa",
                      "Aa",
                      "/home/u/Bilder/Urlaub 2023/IMG_0001.JPG",
                      QString::fromUtf16(u"nul\0inside", 10),
                      U(u"\u00e4"),
                      U(u"a\u0308"),
                      U(u"stra\u00dfe"),
                      U(u"\u0131\u0130"),
                      U(u"ascii then \u00e9"),
                      Bytes("ascii then \xE9"),
                      Bytes("\xC9\xE9\x80\xFF"),
                      U(u"\uFFFD"),
                      U(u"/\u65e5\u672c/\u5199\u771f.png"),
                      U(u"\U0001F600.png")};
    for (char16_t first = 0; first < 0x80; ++first) {
        texts.append(QString(QChar(first)));
        for (char16_t second = 0; second < 0x80; ++second)
            texts.append(QString(QChar(first)) + QChar(second));
    }
    const Key before{0x7F, 0x01};
    for (const QString& text : texts) {
        Key key = before;
        keys.Append(text, key);
        ASSERT_TRUE(std::equal(before.begin(), before.end(), key.begin())) << Readable(text);
        const Key own(key.begin() + static_cast<std::ptrdiff_t>(before.size()), key.end());
        ASSERT_EQ(own, IcuKey(primary.get(), text)) << Readable(text);
        ASSERT_EQ(std::count(own.begin(), own.end(), 0), 0) << Readable(text);
    }
}

// Where "/" ends a piece, a path's key is its folder's key followed by its name's; a
// "/" without a weight ends none, as then the letters either side meet in the key.
TEST_P(PrimaryKeysOf, SlashEndsAPieceWhereItHasAWeight) {
    const PrimaryKeys keys(collator_.get());
    EXPECT_EQ(keys.SlashEndsPiece(), !GetParam().shifted);
    if (!keys.SlashEndsPiece()) return;
    const std::vector<std::pair<QString, QString>> pieces{{U(u"\u03b1/"), U(u"\u03b2")},
                                                          {"a/", "b"},
                                                          {"aa/", "a"},
                                                          {"/p/a/", "a"},
                                                          {"c/", "h"},
                                                          {U(u"/p/\u00e4/"), "x.jpg"},
                                                          {U(u"\u65e5/"), U(u"\u65e5")},
                                                          {Bytes("x\xE9/"), Bytes("\xE9")},
                                                          {"/home/u/Bilder/", "IMG_0001.JPG"}};
    for (const auto& [folder, name] : pieces) {
        Key joined = KeyOf(keys, folder);
        keys.Append(name, joined);
        EXPECT_EQ(joined, KeyOf(keys, folder + name)) << Readable(folder + name);
    }
}

INSTANTIATE_TEST_SUITE_P(Collators, PrimaryKeysOf,
                         testing::Values(CollatorCase{"de_DE", false}, CollatorCase{"en_US", false},
                                         CollatorCase{"da_DK", false}, CollatorCase{"cs_CZ", false},
                                         CollatorCase{"tr_TR", false}, CollatorCase{"fr_CA", false},
                                         CollatorCase{"ja_JP", false}, CollatorCase{"th_TH", false},
                                         CollatorCase{"th_TH", true}, CollatorCase{"de_DE", true}),
                         [](const auto& info) {
                             return std::string(info.param.locale) +
                                    (info.param.shifted ? "_shifted" : "");
                         });

// Keys keep base letters and drop case and accents; bytes that are not UTF-8 keep
// their own weights, after letters and Han and before U+FFFD.
struct Relation {
    const char* locale;
    QString a;
    QString b;
    int order;  // of a's key to b's
};

class PrimaryKeyOrder : public testing::TestWithParam<Relation> {};

TEST_P(PrimaryKeyOrder, ComparesAsBaseLetters) {
    const Relation& r = GetParam();
    const CollatorPtr collator = OpenCollator(r.locale, false);
    const PrimaryKeys keys(collator.get());
    const Key a = KeyOf(keys, r.a);
    const Key b = KeyOf(keys, r.b);
    EXPECT_EQ((a > b) - (a < b), r.order)
        << r.locale << ": " << Readable(r.a) << " against " << Readable(r.b);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrimaryKeyOrder,
    testing::Values(Relation{"de_DE", "a", "A", 0}, Relation{"de_DE", "a", U(u"\u00c4"), 0},
                    Relation{"de_DE", U(u"a\u0308"), U(u"\u00e4"), 0},
                    Relation{"de_DE", U(u"\u00e4b"), "ab", 0},
                    Relation{"de_DE", U(u"\u00e4b"), "ac", -1}, Relation{"de_DE", "a", "ab", -1},
                    Relation{"de_DE", "10", "9", -1}, Relation{"de_DE", "a b", "ab", -1},
                    Relation{"de_DE", "a/b", "a1", -1}, Relation{"de_DE", "z", U(u"\u65e5"), -1},
                    Relation{"de_DE", U(u"\u65e5"), Bytes("\x80"), -1},
                    Relation{"de_DE", Bytes("\xC9"), Bytes("\xE9"), -1},
                    Relation{"de_DE", U(u"\u00e9"), Bytes("\xE9"), -1},
                    Relation{"de_DE", Bytes("\xFF"), U(u"\uFFFD"), -1},
                    Relation{"da_DK", "aa", U(u"\u00e5"), 0}, Relation{"da_DK", "Aa", "aa", 0},
                    Relation{"da_DK", "z", "aa", -1}, Relation{"cs_CZ", "h", "ch", -1},
                    Relation{"tr_TR", "I", U(u"\u0131"), 0},
                    Relation{"tr_TR", "i", U(u"\u0130"), 0}, Relation{"tr_TR", "I", "i", -1}));

}  // namespace
