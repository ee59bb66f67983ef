#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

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
    std::vector<qsizetype> SortedDistinctBySortKeys(const QStringList& items) const;

    // None in the "C" locale. Shared by copies: it is not changed after it is made.
    std::shared_ptr<UCollator> collator_;
};
