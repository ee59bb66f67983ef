// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

// A file-name pattern with the wildcards "*" (any run of characters) and "?" (one
// character), matched without regard to letter case, Unicode case folding included.
// As in the classic file search, a pattern that ends in ".*" also matches a name that
// lacks that dotted part, so "*.*" matches every name. A byte that is not UTF-8, in a name
// or kept as an escape in the pattern (DecodeFileName), is one character that equals only
// the same byte.
class NamePattern {
  public:
    explicit NamePattern(const QString& pattern);

    // nativeName: the name's bytes as the file system holds them.
    bool Matches(std::string_view nativeName) const;
    bool IsEmpty() const { return folded_.empty(); }

  private:
    std::u32string folded_;
    // The same pattern as bytes when it is pure ASCII, for the common case of an
    // ASCII name that needs no decoding.
    std::string asciiFolded_;
    bool isAscii_ = false;
};
