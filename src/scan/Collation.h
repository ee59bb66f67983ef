#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scan/PrimaryKeys.h"

struct UCollator;

// The user's locale order with letter case ignored, as QCollator gives it, with a bulk
// sort that is fast on long lists of paths. In the "C" locale: code-point order of the
// case-folded texts, as Qt compares there.
class Collation {
  public:
    Collation();

    // Negative, zero or positive as a sorts before, equal to or after b.
    int Compare(QStringView a, QStringView b) const;

    // Gives the item at an index; its text may be placed in scratch, which the caller
    // keeps alive until it reads the next item with it.
    using ItemReader = std::function<QStringView(qsizetype index, QString& scratch)>;

    // The indexes of the count items in ascending order; of equal items only the one
    // with the lowest index.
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
    std::shared_ptr<UCollator> collator_;
    // The keys that order the items before accents are compared.
    std::shared_ptr<const PrimaryKeys> primaryKeys_;
};
