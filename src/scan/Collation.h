// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scan/PrimaryKeys.h"

struct UCollator;

// The user's locale order with letter case ignored, as QCollator gives it, with a bulk
// sort that is fast on long lists of paths. The locale is QLocale's default when the
// object is made; a later change of the default does not reach it or its copies.
//
// With a collator: base letters first, then accents ("äb" before "ac"; "a" + U+0308
// equals "ä"); digits one by one ("10" before "9"); spaces and punctuation weigh
// ("a b" before "a_b" before "a/b" before "a1" before "ab"); a text sorts before a
// longer one that begins with it, unless the rest is ignorable, as U+200B is; the
// locale's own units count, as "ch" after "h" in Czech. Paths compare as whole texts,
// "/" being punctuation like any other. Bytes that are not UTF-8, which DecodeFileName
// makes lone surrogates, weigh as unassigned code points, each byte its own: after
// letters and Han, before U+FFFD, and a Latin-1 "É" and "é" stay two names, neither
// equal to a UTF-8 one. One way this differs from QCollator: that puts an empty text
// before every other, where here it equals a text of ignorable characters alone.
//
// In the "C" locale: the texts' UTF-16 code units, each folded to small letters, as
// Qt compares there; no normalisation, and characters beyond U+FFFF, being surrogate
// pairs, sort before U+E000 to U+FFFF, with the bytes that are not UTF-8 in between.
class Collation {
  public:
    Collation();

    // Negative, zero or positive as a sorts before, equal to or after b.
    int Compare(QStringView a, QStringView b) const;

    // Gives the item at an index; its text may be placed in scratch, which the caller
    // keeps alive until it reads the next item with it. It is asked for an index more
    // than once and must give the same text each time.
    using ItemReader = std::function<QStringView(qsizetype index, QString& scratch)>;

    // The indexes of the count items in ascending order by Compare; of equal items only
    // the one with the lowest index.
    std::vector<qsizetype> SortedDistinct(qsizetype count, const ItemReader& read) const;

  private:
    // An item's index and where its sort key starts in the buffer of all keys.
    struct KeyedItem {
        size_t keyStart;
        qsizetype index;
    };

    std::vector<qsizetype> SortedDistinctBySortKeys(qsizetype count, const ItemReader& read) const;
    std::vector<uint8_t> PathPrimaryKeys(qsizetype count, const ItemReader& read,
                                         std::vector<KeyedItem>& keyed) const;

    // None in the "C" locale. Shared by copies: they are not changed after they are made.
    // ICU's collator on Linux; on Windows the system's, with no sort keys.
    std::shared_ptr<UCollator> collator_;
    // The keys that order the items before accents are compared.
    std::shared_ptr<const PrimaryKeys> primaryKeys_;
};
