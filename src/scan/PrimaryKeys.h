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
class PrimaryKeys {
  public:
    explicit PrimaryKeys(const UCollator* collator);

    // Appends the key of text without its closing NUL.
    void Append(QStringView text, std::vector<uint8_t>& keys) const;

    // Whether the key of a text is that of its part up to a "/" followed by that of the
    // rest.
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
