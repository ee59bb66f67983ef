// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/NamePattern.h"

#include <QList>
#include <algorithm>

#include "scan/AsciiCase.h"
#include "scan/FileName.h"

namespace {

// Wildcard match with one backtracking point: on a mismatch after a "*", the "*"
// swallows one more character. The pattern is folded already, the name through fold.
template <typename Char, typename Fold>
bool Glob(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, Fold fold) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t p = 0, n = 0, starP = kNone, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != kNone) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

template <typename Char, typename Fold>
bool GlobWithDotStar(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name,
                     Fold fold) {
    if (Glob(pattern, name, fold)) return true;
    const Char dotStar[] = {'.', '*'};
    const bool endsInDotStar =
        pattern.size() >= 2 && std::equal(pattern.end() - 2, pattern.end(), dotStar);
    return endsInDotStar && name.find('.') == std::basic_string_view<Char>::npos &&
           Glob(pattern.substr(0, pattern.size() - 2), name, fold);
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Past the last code point: a lone surrogate, which is how DecodeFileName keeps a byte that
// is not UTF-8, equals only the same surrogate. Qt's own conversions make each one U+FFFD
// (toUcs4) or "?" (toUtf8).
constexpr char32_t kLoneSurrogateBase = 0x110000;

void AppendFolded(std::u32string& codePoints, QStringView run) {
    const QList<uint> folded = run.toString().toCaseFolded().toUcs4();
    codePoints.append(folded.begin(), folded.end());
}

std::u32string FoldedCodePoints(QStringView text) {
    std::u32string codePoints;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate()) continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        AppendFolded(codePoints, text.sliced(runStart, i - runStart));
        codePoints += kLoneSurrogateBase + text[i].unicode();
        runStart = i + 1;
    }
    AppendFolded(codePoints, text.sliced(runStart));
    return codePoints;
}

}  // namespace

NamePattern::NamePattern(const QString& pattern) : folded_(FoldedCodePoints(pattern)) {
    isAscii_ =
        std::all_of(pattern.begin(), pattern.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (isAscii_) {
        asciiFolded_ = pattern.toLatin1().toStdString();
        std::transform(asciiFolded_.begin(), asciiFolded_.end(), asciiFolded_.begin(),
                       LowerAsciiLetter<char>);
    }
}

bool NamePattern::Matches(std::string_view nativeName) const {
    if (isAscii_ && IsAscii(nativeName)) {
        return GlobWithDotStar<char>(asciiFolded_, nativeName, LowerAsciiLetter<char>);
    }
    const std::u32string name = FoldedCodePoints(DecodeFileName(nativeName));
    return GlobWithDotStar<char32_t>(folded_, name, [](char32_t c) { return c; });
}
