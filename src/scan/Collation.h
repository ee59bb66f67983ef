#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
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
    int Compare(const QString& a, const QString& b) const;

    // The indexes of items in ascending order; of equal items only the one with the
    // lowest index.
    std::vector<qsizetype> SortedDistinct(const QStringList& items) const;

  private:
    // An item's index and where its sort key starts in the buffer of all keys.
    struct KeyedItem {
        size_t keyStart;
        qsizetype index;
    };

    std::vector<qsizetype> SortedDistinctBySortKeys(const QStringList& items) const;
    std::vector<uint8_t> PathPrimaryKeys(const QStringList& items,
                                         std::vector<KeyedItem>& keyed) const;

    // None in the "C" locale. Shared by copies: they are not changed after they are made.
    std::shared_ptr<UCollator> collator_;
    // The keys that order the items before accents are compared.
    std::shared_ptr<const PrimaryKeys> primaryKeys_;
};
