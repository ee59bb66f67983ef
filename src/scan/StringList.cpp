#include "scan/StringList.h"

#include <algorithm>
#include <utility>

StringList::StringList(bool sorted) : sorted_(sorted) {}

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
        return collation_.Compare(a, b) < 0;
    };
    const auto place = std::lower_bound(items_.begin(), items_.end(), text, less);
    if (place != items_.end() && collation_.Compare(*place, text) == 0) return;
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

// The entries stand in the order of their addition, so keeping the lowest index of
// equal entries keeps the first added.
void StringList::SortAndDropDuplicates() {
    orderPending_ = false;
    const std::vector<qsizetype> kept = collation_.SortedDistinct(items_);
    QStringList sortedItems;
    sortedItems.reserve(static_cast<qsizetype>(kept.size()));
    for (const qsizetype index : kept) sortedItems.append(std::move(items_[index]));
    items_ = std::move(sortedItems);
}
