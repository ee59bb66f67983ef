// SPDX-License-Identifier: GPL-3.0-or-later
// The name-pattern matcher on any pattern and name: no crash, and no blow-up in time on
// patterns such as "*a*a*a*a*a*a*b" (libFuzzer's -timeout catches a slow match). The
// first NUL separates the pattern from the name. With every byte from 0xC2 to 0xF4 moved
// down into the continuation bytes, no byte above ASCII is part of a UTF-8 character, so
// each byte is one character, and the matcher must agree with a plain matcher over bytes.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "scan/NamePattern.h"

namespace {

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Memoised, so that many stars stay fast; -1: not known yet.
class ReferenceMatch {
  public:
    ReferenceMatch(std::string_view pattern, std::string_view name)
        : pattern_(pattern), name_(name), known_((pattern.size() + 1) * (name.size() + 1), -1) {}

    bool From(size_t p, size_t n) {
        if (p == pattern_.size()) return n == name_.size();
        signed char& known = known_[p * (name_.size() + 1) + n];
        if (known < 0) {
            const bool rest = n < name_.size();
            if (pattern_[p] == '*') {
                known = From(p + 1, n) || (rest && From(p, n + 1));
            } else {
                known = rest &&
                        (pattern_[p] == '?' || FoldAscii(pattern_[p]) == FoldAscii(name_[n])) &&
                        From(p + 1, n + 1);
            }
        }
        return known == 1;
    }

  private:
    std::string_view pattern_, name_;
    std::vector<signed char> known_;
};

bool Reference(std::string_view pattern, std::string_view name) {
    if (ReferenceMatch(pattern, name).From(0, 0)) return true;
    // "x.*" also matches a name without a dot.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           ReferenceMatch(pattern.substr(0, pattern.size() - 2), name).From(0, 0);
}

std::string WithoutUtf8Characters(std::string_view bytes) {
    std::string moved(bytes);
    for (char& c : moved) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xC2 && byte <= 0xF4) c = static_cast<char>(byte - 0x42);
    }
    return moved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    if (split == std::string_view::npos) return 0;
    const NamePattern pattern(DecodeFileName(input.substr(0, split)));
    const std::string_view name = input.substr(split + 1);
    const bool matches = pattern.Matches(name);
    // "*" matches every name, and a name matches itself when it holds no wildcard.
    fuzz::Require(NamePattern(QStringLiteral("*")).Matches(name), "\"*\" matches every name");
    if (name.find_first_of("*?") == std::string_view::npos && !name.empty()) {
        fuzz::Require(NamePattern(DecodeFileName(name)).Matches(name), "a name matches itself");
    }
    (void)matches;

    const std::string bytePattern = WithoutUtf8Characters(input.substr(0, split));
    const std::string byteName = WithoutUtf8Characters(name);
    // Bounds the reference's table and its depth of recursion.
    if (bytePattern.size() > 256 || byteName.size() > 4096) return 0;
    fuzz::Require(NamePattern(DecodeFileName(bytePattern)).Matches(byteName) ==
                      Reference(bytePattern, byteName),
                  "agrees with the plain matcher over bytes");
    return 0;
}
