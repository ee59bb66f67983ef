// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/PrimaryKeys.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

namespace {

UCollator* OpenPrimaryCopy(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* primary = ucol_clone(collator, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(QCoreApplication::translate(
                                     "Collation", "Die Sortierordnung lässt sich nicht kopieren.")
                                     .toStdString());
    ucol_setAttribute(primary, UCOL_STRENGTH, UCOL_PRIMARY, &status);
    return primary;
}

// Whether the locale orders some string of two or more ASCII characters as a unit, as
// Danish does "aa" or Czech "ch". The root order has no such string.
bool TailorsAsciiStrings(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, void (*)(USet*)> tailored(ucol_getTailoredSet(collator, &status),
                                                          uset_close);
    if (U_FAILURE(status)) return true;
    for (int32_t item = 0; item < uset_getItemCount(tailored.get()); ++item) {
        UChar32 first, last;
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(tailored.get(), item, &first, &last, text,
                                            static_cast<int32_t>(std::size(text)), &itemStatus);
        if (U_FAILURE(itemStatus)) return true;
        const auto isAscii = [](UChar c) { return c < 0x80; };
        if (length > 1 && std::all_of(text, text + length, isAscii)) return true;
    }
    return false;
}

}  // namespace

PrimaryKeys::PrimaryKeys(const UCollator* collator)
    : primary_(OpenPrimaryCopy(collator), ucol_close) {
    // A "/" without a weight, as punctuation is where it is shifted, restarts nothing:
    // the characters either side of it meet in the key.
    std::vector<uint8_t> slashKey;
    AppendFromCollator(u"/", slashKey);
    slashEndsPiece_ = !slashKey.empty() && KeyRestartsAfter(u'/');
    hasAsciiTable_ = !TailorsAsciiStrings(collator) && MakeAsciiTable();
}

void PrimaryKeys::Append(QStringView text, std::vector<uint8_t>& keys) const {
    if (!AppendFromTable(text, keys)) AppendFromCollator(text, keys);
}

void PrimaryKeys::AppendFromCollator(QStringView text, std::vector<uint8_t>& keys) const {
    const size_t start = keys.size();
    const auto length = static_cast<int32_t>(text.size());
    const auto* utf16 = reinterpret_cast<const UChar*>(text.utf16());
    for (int32_t room = 2 * length + 16;;) {
        keys.resize(start + static_cast<size_t>(room));
        const int32_t needed =
            ucol_getSortKey(primary_.get(), utf16, length, keys.data() + start, room);
        if (needed <= room) {
            keys.resize(start + static_cast<size_t>(needed) - 1);
            return;
        }
        room = needed;
    }
}

bool PrimaryKeys::AppendFromTable(QStringView text, std::vector<uint8_t>& keys) const {
    if (!hasAsciiTable_) return false;
    const size_t start = keys.size();
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 0x80) {
            keys.resize(start);
            return false;
        }
        keys.insert(keys.end(),
                    asciiKeys_.begin() + static_cast<std::ptrdiff_t>(asciiKeyStart_[code]),
                    asciiKeys_.begin() + static_cast<std::ptrdiff_t>(asciiKeyStart_[code + 1]));
    }
    return true;
}

// A key is written weight by weight, each depending on the one before only where both
// share a compressible lead byte; doubling c shows whether the last weight of c has one.
// If not, whatever follows c is written as if it began the text.
bool PrimaryKeys::KeyRestartsAfter(char16_t c) const {
    std::vector<uint8_t> keyTwice, keyOfTwo;
    AppendFromCollator(QStringView(&c, 1), keyTwice);
    AppendFromCollator(QStringView(&c, 1), keyTwice);
    const char16_t two[] = {c, c};
    AppendFromCollator(QStringView(two, 2), keyOfTwo);
    return keyTwice == keyOfTwo;
}

// Where no ASCII string is ordered as a unit and every character's key restarts, the
// key of an ASCII text is its characters' keys one after another.
bool PrimaryKeys::MakeAsciiTable() {
    for (char16_t c = 0; c < 0x80; ++c) {
        if (!KeyRestartsAfter(c)) return false;
        asciiKeyStart_[c] = asciiKeys_.size();
        AppendFromCollator(QStringView(&c, 1), asciiKeys_);
    }
    asciiKeyStart_[0x80] = asciiKeys_.size();
    return true;
}
