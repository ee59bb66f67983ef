// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

// The indexes of the entries' items in ascending order; of equal items only the one with
// the lowest index. The entries come in the order of their indexes; compare gives
// negative, zero or positive.
template <typename Entry, typename Compare>
std::vector<qsizetype> SortedDistinctIndexes(std::vector<Entry> entries, Compare compare) {
    // Stable, so that of equal items the one with the lowest index comes first.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
    std::vector<qsizetype> kept;
    kept.reserve(entries.size());
    const Entry* lastKept = nullptr;
    for (const Entry& entry : entries) {
        if (lastKept && compare(*lastKept, entry) == 0) continue;
        kept.push_back(entry.index);
        lastKept = &entry;
    }
    return kept;
}

// The same for count items that read gives (as Collation::ItemReader does), compared
// text by text.
template <typename Read, typename CompareTexts>
std::vector<qsizetype> SortedDistinctTexts(qsizetype count, const Read& read,
                                           CompareTexts compareTexts) {
    struct IndexedItem {
        qsizetype index;
    };
    std::vector<IndexedItem> indexed;
    indexed.reserve(static_cast<size_t>(count));
    for (qsizetype index = 0; index < count; ++index) indexed.push_back({index});
    QString left;
    QString right;
    return SortedDistinctIndexes(std::move(indexed), [&](IndexedItem a, IndexedItem b) {
        return compareTexts(read(a.index, left), read(b.index, right));
    });
}
