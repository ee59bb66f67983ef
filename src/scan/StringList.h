// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "scan/Collation.h"

// The ordered list of texts behind the image list and command-line items. Unsorted:
// additions are appended and duplicates kept. Sorted: Collation's order, in the locale
// of when the list was made; an entry that compares equal to one present is not added,
// so of equal entries the first added stays. Every text comes back exactly as added:
// empty, with NULs, or with lone surrogates, as names that are not UTF-8 bring.
//
// Add throws std::runtime_error where the texts would pass 4 GiB; At throws
// std::out_of_range for an index outside the list.
class StringList {
  public:
    explicit StringList(bool sorted = false);

    void Add(const QString& text);
    // Clearing within an update keeps the room for the entries that follow.
    void Clear();
    // Makes room for entries of about this many characters in all, all below U+0100.
    void Reserve(qsizetype characters);
    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    QString At(int index) const;
    QStringList Items() const;
    // Visits the entries in order without making a string of each. A text is valid only
    // during its visit, and the visit must not change the list.
    void ForEach(const std::function<void(QStringView text)>& visit) const;

    bool IsSorted() const { return sorted_; }
    // Switching to sorted re-sorts the entries and drops the duplicates; switching back
    // keeps their order.
    void SetSorted(bool sorted);

    // Between BeginUpdate and EndUpdate a sorted list may defer its ordering work;
    // the list is in order again after the outermost EndUpdate. Until then a sorted
    // list holds its new entries in the order of addition, duplicates included; the
    // ordering keeps the first added of equal entries. An EndUpdate without its
    // BeginUpdate does nothing.
    void BeginUpdate();
    void EndUpdate();

  private:
    // Where an entry's text lies in chars_: one byte a character where every character
    // is below U+0100, the start it shares with an earlier text left out; else its
    // UTF-16 code units. A list of 100,000 paths takes a tenth of the memory it would as
    // separate strings.
    struct Entry {
        uint32_t start;
        uint32_t length : 31;
        uint32_t wide : 1;
    };

    Entry Store(QStringView text);
    size_t SharedWithReference(QStringView text) const;
    static QStringView Decode(const std::vector<char>& chars, const Entry& entry, QString& scratch);
    // The entry's text, decoded into scratch, which keeps its capacity between calls.
    QStringView Read(qsizetype index, QString& scratch) const;
    void InsertInOrder(const QString& text);
    void SortAndDropDuplicates();
    void ReleaseSpare();

    std::vector<char> chars_;
    std::vector<Entry> entries_;
    // The last narrow text stored whole: later texts may share its start.
    size_t reference_ = 0;
    size_t referenceLength_ = 0;
    bool sorted_;
    Collation collation_;
    int updateDepth_ = 0;
    bool orderPending_ = false;
};
