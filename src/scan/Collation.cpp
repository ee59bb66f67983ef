#include "scan/Collation.h"

#include <unicode/ucol.h>

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace {

const UChar* Utf16(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// The settings QCollator uses for a case-insensitive comparison.
UCollator* OpenCollator(const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("No collation for locale " + name.toStdString());
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return collator;
}

// The longest start that all items share, cut back to just before a "/": paths that
// begin alike compare as their rests do, and "/" is a safe place to cut, being no part
// of any contraction or combining sequence.
qsizetype SharedFolderPrefix(const QStringList& items) {
    if (items.isEmpty()) return 0;
    const QString& first = items.front();
    qsizetype shared = first.size();
    for (const QString& item : items) {
        shared = std::min(shared, item.size());
        const auto mismatch = std::mismatch(first.begin(), first.begin() + shared, item.begin());
        shared = mismatch.first - first.begin();
    }
    const qsizetype slash = QStringView(first).first(shared).lastIndexOf('/');
    return std::max<qsizetype>(slash, 0);
}

template <typename Less, typename Equal>
std::vector<qsizetype> SortedDistinctOrder(qsizetype count, Less less, Equal equal) {
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that of equal items the one with the lowest index comes first.
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<qsizetype> kept;
    kept.reserve(order.size());
    for (const qsizetype index : order) {
        if (kept.empty() || !equal(kept.back(), index)) kept.push_back(index);
    }
    return kept;
}

}  // namespace

Collation::Collation() {
    const QLocale locale;  // the user's
    if (locale.language() != QLocale::C) collator_.reset(OpenCollator(locale), ucol_close);
}

int Collation::Compare(const QString& a, const QString& b) const {
    if (!collator_) return a.compare(b, Qt::CaseInsensitive);
    return ucol_strcoll(collator_.get(), Utf16(a), static_cast<int32_t>(a.size()), Utf16(b),
                        static_cast<int32_t>(b.size()));
}

std::vector<qsizetype> Collation::SortedDistinct(const QStringList& items) const {
    if (collator_) return SortedDistinctBySortKeys(items);
    const auto compare = [&items](qsizetype a, qsizetype b) {
        return items.at(a).compare(items.at(b), Qt::CaseInsensitive);
    };
    return SortedDistinctOrder(
        items.size(), [&](qsizetype a, qsizetype b) { return compare(a, b) < 0; },
        [&](qsizetype a, qsizetype b) { return compare(a, b) == 0; });
}

// One sort key per item, all in one buffer; the keys compare as the items do. The
// part all items share is left out of the keys: on a long list of paths from one folder
// tree that halves the work.
std::vector<qsizetype> Collation::SortedDistinctBySortKeys(const QStringList& items) const {
    UErrorCode status = U_ZERO_ERROR;
    const bool secondaryBackwards =
        ucol_getAttribute(collator_.get(), UCOL_FRENCH_COLLATION, &status) == UCOL_ON;
    const qsizetype skip = secondaryBackwards ? 0 : SharedFolderPrefix(items);
    std::vector<uint8_t> keys;
    std::vector<size_t> keyStart;
    keyStart.reserve(static_cast<size_t>(items.size()));
    if (!items.isEmpty()) {  // about two bytes a character
        keys.reserve(static_cast<size_t>(items.size()) *
                     static_cast<size_t>(2 * (items.front().size() - skip) + 16));
    }
    for (const QString& item : items) {
        const size_t start = keys.size();
        keyStart.push_back(start);
        const auto length = static_cast<int32_t>(item.size() - skip);
        for (int32_t room = 4 * length + 16;;) {
            keys.resize(start + static_cast<size_t>(room));
            const int32_t needed = ucol_getSortKey(collator_.get(), Utf16(item) + skip, length,
                                                   keys.data() + start, room);
            if (needed <= room) {
                keys.resize(start + static_cast<size_t>(needed));  // ends with its NUL
                break;
            }
            room = needed;
        }
    }
    const auto key = [&](qsizetype index) {
        return reinterpret_cast<const char*>(keys.data() + keyStart[static_cast<size_t>(index)]);
    };
    return SortedDistinctOrder(
        items.size(), [&](qsizetype a, qsizetype b) { return std::strcmp(key(a), key(b)) < 0; },
        [&](qsizetype a, qsizetype b) { return std::strcmp(key(a), key(b)) == 0; });
}
