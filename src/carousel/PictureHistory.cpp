// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/PictureHistory.h"

#include <algorithm>

void PictureHistory::Record(const ShownPictures& shown) {
    changes_.erase(changes_.begin() + (current_ + 1), changes_.end());
    changes_.push_back(shown);
    if (Size() > kLimit) changes_.pop_front();
    current_ = Size() - 1;
}

std::optional<ShownPictures> PictureHistory::Back(const FileExists& exists) {
    return Go(-1, exists);
}

std::optional<ShownPictures> PictureHistory::Forward(const FileExists& exists) {
    return Go(+1, exists);
}

bool PictureHistory::CanGoBack(const FileExists& exists) const {
    return Nearest(-1, exists) >= 0;
}

int PictureHistory::Nearest(int step, const FileExists& exists) const {
    for (int i = current_ + step; i >= 0 && i < Size(); i += step) {
        const QStringList& names = changes_[static_cast<size_t>(i)].names;
        if (std::all_of(names.begin(), names.end(), exists)) return i;
    }
    return -1;
}

std::optional<ShownPictures> PictureHistory::Go(int step, const FileExists& exists) {
    const int found = Nearest(step, exists);
    if (found < 0) return std::nullopt;
    current_ = found;
    return changes_[static_cast<size_t>(found)];
}
