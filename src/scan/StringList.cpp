#include "scan/StringList.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

QCollator CaseInsensitiveCollator() {
    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Qt's sort keys ignore the case setting in the "C" locale, where compare() is cheap
// anyway; elsewhere one key per entry spares the costly locale comparison in the sort.
bool SortKeysAgreeWithCompare(const QCollator& collator) {
    return collator.locale().language() != QLocale::C;
}

// The indexes of the entries in ascending order, of equal entries only the first. The
// entries stand in the order of their addition and a stable sort keeps that order among
// equal ones, so the first of each run of equals is the first added.
template <typename Compare>
std::vector<qsizetype> SortedDistinctOrder(qsizetype count, Compare compare) {
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
    std::vector<qsizetype> kept;
    kept.reserve(order.size());
    for (const qsizetype index : order) {
        if (kept.empty() || compare(kept.back(), index) != 0) kept.push_back(index);
    }
    return kept;
}

}  // namespace

StringList::StringList(bool sorted) : sorted_(sorted), collator_(CaseInsensitiveCollator()) {}

void StringList::Add(const QString& text) {
    if (!sorted_) {
        items_.append(text);
    } else if (updateDepth_ > 0) {
        items_.append(text);
        orderPending_ = true;
    } else {
        InsertInOrder(text);
    }
}

void StringList::InsertInOrder(const QString& text) {
    const auto less = [this](const QString& a, const QString& b) {
        return collator_.compare(a, b) < 0;
    };
    const auto place = std::lower_bound(items_.begin(), items_.end(), text, less);
    if (place != items_.end() && collator_.compare(*place, text) == 0) return;
    items_.insert(place, text);
}

void StringList::Clear() {
    items_.clear();
    orderPending_ = false;
}

void StringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    orderPending_ = sorted;
    if (sorted && updateDepth_ == 0) SortAndDropDuplicates();
}

void StringList::BeginUpdate() {
    ++updateDepth_;
}

void StringList::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0 && orderPending_) SortAndDropDuplicates();
}

void StringList::SortAndDropDuplicates() {
    orderPending_ = false;
    std::vector<qsizetype> kept;
    if (SortKeysAgreeWithCompare(collator_)) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(static_cast<size_t>(items_.size()));
        for (const QString& item : std::as_const(items_)) keys.push_back(collator_.sortKey(item));
        kept = SortedDistinctOrder(items_.size(), [&keys](qsizetype a, qsizetype b) {
            return keys[size_t(a)].compare(keys[size_t(b)]);
        });
    } else {
        kept = SortedDistinctOrder(items_.size(), [this](qsizetype a, qsizetype b) {
            return collator_.compare(items_.at(a), items_.at(b));
        });
    }
    QStringList sortedItems;
    sortedItems.reserve(static_cast<qsizetype>(kept.size()));
    for (const qsizetype index : kept) sortedItems.append(items_.at(index));
    items_ = std::move(sortedItems);
}
