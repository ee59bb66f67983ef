#pragma once

#include <QString>
#include <QStringList>

#include "scan/Collation.h"

// The ordered list of texts behind the image list and command-line items. Unsorted:
// additions are appended and duplicates kept. Sorted: case-insensitive, locale-aware
// order; an entry that compares equal to one present is not added.
class StringList {
  public:
    explicit StringList(bool sorted = false);

    void Add(const QString& text);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.isEmpty(); }
    const QString& At(int index) const { return items_.at(index); }
    const QStringList& Items() const { return items_; }

    bool IsSorted() const { return sorted_; }
    // Switching to sorted re-sorts the entries and drops the duplicates.
    void SetSorted(bool sorted);

    // Between BeginUpdate and EndUpdate a sorted list may defer its ordering work;
    // the list is in order again after the outermost EndUpdate. Until then a sorted
    // list holds its new entries in the order of addition, duplicates included; the
    // ordering keeps the first added of equal entries.
    void BeginUpdate();
    void EndUpdate();

  private:
    void InsertInOrder(const QString& text);
    void SortAndDropDuplicates();

    QStringList items_;
    bool sorted_;
    Collation collation_;
    int updateDepth_ = 0;
    bool orderPending_ = false;
};
