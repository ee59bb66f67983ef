// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct UCollator;

// Sort keys on the primary level of a collation: base letters, digits and punctuation,
// without accents or letter case. Texts all in ASCII get theirs from a table of the
// characters' keys wherever that gives the collation's own keys.
//
// A key is byte for byte what ucol_getSortKey gives at primary strength, less its
// closing NUL, so it holds no zero byte: keys compare with strcmp as the collation
// compares their texts on this level. Equal keys mean equal base letters only: "a",
// "A" and "ä" share one in German, "aa" and "å" in Danish, "I" and "ı" in Turkish.
// Texts are taken as they are, lone surrogates included: those that DecodeFileName
// makes of bytes that are not UTF-8 weigh as unassigned code points, each byte its
// own, after letters and Han and before U+FFFD.
class PrimaryKeys {
  public:
    // Works on a copy of the collator, which the caller may close afterwards.
    explicit PrimaryKeys(const UCollator* collator);

    // Appends the key of text without its closing NUL; what keys held stays.
    void Append(QStringView text, std::vector<uint8_t>& keys) const;

    // Whether the key of a text is that of its part up to a "/" followed by that of the
    // rest. Never where "/" has no weight (alternate handling "shifted").
    bool SlashEndsPiece() const { return slashEndsPiece_; }

  private:
    void AppendFromCollator(QStringView text, std::vector<uint8_t>& keys) const;
    bool AppendFromTable(QStringView text, std::vector<uint8_t>& keys) const;
    bool KeyRestartsAfter(char16_t c) const;
    bool MakeAsciiTable();

    std::unique_ptr<UCollator, void (*)(UCollator*)> primary_;
    bool slashEndsPiece_ = false;
    bool hasAsciiTable_ = false;
    // The keys of the ASCII characters one after another, and where each begins.
    std::vector<uint8_t> asciiKeys_;
    std::array<size_t, 129> asciiKeyStart_{};
};
