// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/NamePattern.h"

#include "scan/FileName.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* pattern;  // UTF-8
    std::string name;     // bytes as on disk
    bool matches;
};

class NamePatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(NamePatternMatch, DecidesLikeTheFileSearch) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(NamePattern(QString::fromUtf8(c.pattern)).Matches(c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamePatternMatch,
    testing::Values(
        // case and extensions
        MatchCase{"*.jpg", "a.jpg", true}, MatchCase{"*.jpg", "A.JPG", true},
        MatchCase{"*.JPG", "a.jpg", true}, MatchCase{"*.jpg", "a.jpeg", false},
        MatchCase{"*.jpg", "a.jpg.txt", false}, MatchCase{"*.jpg", "jpg", false},
        MatchCase{"*.jpg", ".jpg", true},
        // "?" is one character, also a multi-byte one
        MatchCase{"?.jpg", "a.jpg", true}, MatchCase{"?.jpg", "ab.jpg", false},
        MatchCase{"?.jpg", ".jpg", false}, MatchCase{"?.jpg", "\xc3\xa4.jpg", true},
        MatchCase{"?.jpg", "\xf0\x9f\x93\xb7.jpg", true},
        // backtracking over several stars
        MatchCase{"a*b*c", "aXbYc", true}, MatchCase{"a*b*c", "aXbY", false},
        MatchCase{"*a", "baaa", true}, MatchCase{"*ab", "aab", true},
        MatchCase{"*", "anything", true}, MatchCase{"**.png", "x.png", true},
        // ".*" at the end also matches a name without that part, as "*.*" does
        MatchCase{"*.*", "README", true}, MatchCase{"*.*", ".hidden", true},
        MatchCase{"x.*", "x", true}, MatchCase{"x.*", "xy", false}, MatchCase{"x.*", "x.y", true},
        // wildcard characters in names and brackets in patterns are plain text
        MatchCase{"*.jpg", "st*r.jpg", true}, MatchCase{"[a].jpg", "a.jpg", false},
        MatchCase{"[a].jpg", "[A].JPG", true},
        // a leading blank is part of the pattern
        MatchCase{" *.png", "x.png", false}, MatchCase{" *.png", " x.png", true},
        // Unicode case folding
        MatchCase{"\xc3\x84pfel*", "\xc3\xa4PFEL.jpg", true},
        MatchCase{"*\xc3\x9c*", "M\xc3\xbcnchen.jpg", true},
        MatchCase{"\xe2\x84\xaa*", "k.jpg", true},  // Kelvin sign folds to "k"
        MatchCase{"*.jpg", "\xc3\x84.JPG", true}, MatchCase{"a*", "\xc3\xa4.jpg", false},
        // bytes that are not UTF-8 still take part
        MatchCase{"bad?.jpg", "bad\xff.jpg", true}, MatchCase{"*.jpg", "bad\xff.jpg", true},
        MatchCase{"*.jpg", "bad.jp\xff", false},
        // the empty pattern
        MatchCase{"", "a", false}));

struct ByteCase {
    std::string pattern;  // bytes, as a hand-edited settings file holds them
    std::string name;
    bool matches;
};

class NamePatternBytes : public testing::TestWithParam<ByteCase> {};

// The settings file keeps a pattern's bytes that are not UTF-8 as escapes, as file names do.
TEST_P(NamePatternBytes, AByteThatIsNotUtf8MatchesOnlyItself) {
    const ByteCase& c = GetParam();
    EXPECT_EQ(NamePattern(DecodeFileName(c.pattern)).Matches(c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamePatternBytes,
    testing::Values(ByteCase{"*\xe4*.jpg", "ab.jpg", false},
                    ByteCase{"*\xe4*.jpg", "a\xe4z.jpg", true},
                    ByteCase{"*\xe4*.jpg", "a\xf6z.jpg", false},
                    ByteCase{"*\xe4*.jpg", "a\xc3\xa4z.jpg", false},      // UTF-8 "ä"
                    ByteCase{"*\xe4*.jpg", "a\xef\xbf\xbdz.jpg", false},  // U+FFFD
                    ByteCase{"*\xef\xbf\xbd*", "a\xe4z", false},
                    ByteCase{"*\xc4*", "a\xe4z", false},  // a lone byte has no letter case
                    ByteCase{"\xe4?.JPG", "\xe4\xff.jpg", true}, ByteCase{"\xe4.*", "\xe4", true},
                    ByteCase{"?\xe4", "\xe4", false},
                    ByteCase{"\xc3\xa4\xff*", "\xc3\x84\xff.png", true}));

}  // namespace
