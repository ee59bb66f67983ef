// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/Collation.h"

#include "scan/SortedDistinct.h"

#include <unicode/ucol.h>

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

const UChar* Utf16(QStringView text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// The settings QCollator uses for a case-insensitive comparison.
UCollator* OpenCollator(const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(
            QCoreApplication::translate("Collation",
                                        "Für die Sprache %1 gibt es keine Sortierordnung.")
                .arg(QLatin1String(name))
                .toStdString());
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return collator;
}

// Whether path names an item directly in folder, which is empty or ends in "/".
bool DirectlyIn(QStringView path, QStringView folder) {
    return path.startsWith(folder) && !path.sliced(folder.size()).contains(u'/');
}

// The path up to its last "/", or nothing if it has none.
QStringView FolderOf(QStringView path) {
    return path.first(path.lastIndexOf(u'/') + 1);
}

// The longest start that all items share, cut back to just before a "/": paths that
// begin alike compare as their rests do, and "/" is a safe place to cut, being no part
// of any contraction or combining sequence.
qsizetype SharedFolderPrefix(qsizetype count, const Collation::ItemReader& read) {
    if (count == 0) return 0;
    QString scratch;
    const QString first = read(0, scratch).toString();
    qsizetype shared = first.size();
    for (qsizetype index = 1; index < count; ++index) {
        const QStringView item = read(index, scratch);
        if (item.startsWith(QStringView(first).first(shared))) continue;
        shared = std::min(shared, item.size());
        const auto mismatch = std::mismatch(first.begin(), first.begin() + shared, item.begin());
        shared = mismatch.first - first.begin();
    }
    const qsizetype slash = QStringView(first).first(shared).lastIndexOf('/');
    return std::max<qsizetype>(slash, 0);
}

}  // namespace

Collation::Collation() {
    const QLocale locale;  // the user's
    if (locale.language() == QLocale::C) return;
    collator_.reset(OpenCollator(locale), ucol_close);
    primaryKeys_ = std::make_shared<const PrimaryKeys>(collator_.get());
}

int Collation::Compare(QStringView a, QStringView b) const {
    if (!collator_) return a.compare(b, Qt::CaseInsensitive);
    return ucol_strcoll(collator_.get(), Utf16(a), static_cast<int32_t>(a.size()), Utf16(b),
                        static_cast<int32_t>(b.size()));
}

std::vector<qsizetype> Collation::SortedDistinct(qsizetype count, const ItemReader& read) const {
    if (collator_) return SortedDistinctBySortKeys(count, read);
    return SortedDistinctTexts(count, read, [](QStringView a, QStringView b) {
        return a.compare(b, Qt::CaseInsensitive);
    });
}

// Items compare first by their base letters, which the primary keys order, and only
// where those agree by accents as well. Few items agree on all base letters, so nearly
// every comparison is one of keys.
std::vector<qsizetype> Collation::SortedDistinctBySortKeys(qsizetype count,
                                                           const ItemReader& read) const {
    std::vector<KeyedItem> keyed;
    const std::vector<uint8_t> keys = PathPrimaryKeys(count, read, keyed);
    const auto key = [&keys](const KeyedItem& item) {
        return reinterpret_cast<const char*>(keys.data() + item.keyStart);
    };
    QString left;
    QString right;
    return SortedDistinctIndexes(std::move(keyed), [&](const KeyedItem& a, const KeyedItem& b) {
        const int byKeys = std::strcmp(key(a), key(b));
        return byKeys != 0 ? byKeys : Compare(read(a.index, left), read(b.index, right));
    });
}

// One NUL-terminated primary key per item, all in one buffer. Where keys can be pieced
// together at a "/", the start all items share is left out, and the part of an item's
// folder is made once for the items of that folder that come one after another, as the
// hits of a folder search do: only names then need keys of their own.
std::vector<uint8_t> Collation::PathPrimaryKeys(qsizetype count, const ItemReader& read,
                                                std::vector<KeyedItem>& keyed) const {
    const PrimaryKeys& primary = *primaryKeys_;
    const bool slashEndsPiece = primary.SlashEndsPiece();
    const qsizetype skip = slashEndsPiece ? SharedFolderPrefix(count, read) : 0;
    std::vector<uint8_t> keys;
    keyed.reserve(static_cast<size_t>(count));
    QString scratch;
    if (count > 0) {  // about a byte a character
        keys.reserve(static_cast<size_t>(count) *
                     static_cast<size_t>(read(0, scratch).size() - skip + 8));
    }
    QString folder;  // its own copy: the scratch is overwritten by the next item
    std::vector<uint8_t> folderKey;
    for (qsizetype index = 0; index < count; ++index) {
        const QStringView rest = read(index, scratch).sliced(skip);
        if (slashEndsPiece && !DirectlyIn(rest, folder)) {
            folder = FolderOf(rest).toString();
            folderKey.clear();
            primary.Append(folder, folderKey);
        }
        keyed.push_back({keys.size(), index});
        keys.insert(keys.end(), folderKey.begin(), folderKey.end());
        primary.Append(rest.sliced(folder.size()), keys);
        keys.push_back(0);
    }
    return keys;
}
