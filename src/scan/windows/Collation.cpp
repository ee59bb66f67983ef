// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no ICU here: the locale's order is the system's (CompareStringEx), which
// QCollator uses on Windows. No sort keys: the bulk sort compares texts.
#include "scan/Collation.h"

#include <QCollator>
#include <QLocale>

#include "scan/SortedDistinct.h"

struct UCollator {
    QCollator collator;
};

Collation::Collation() {
    const QLocale locale;  // the user's
    if (locale.language() == QLocale::C) return;
    collator_ = std::make_shared<UCollator>(UCollator{QCollator(locale)});
    collator_->collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int Collation::Compare(QStringView a, QStringView b) const {
    if (!collator_) return a.compare(b, Qt::CaseInsensitive);
    return collator_->collator.compare(a, b);
}

std::vector<qsizetype> Collation::SortedDistinct(qsizetype count, const ItemReader& read) const {
    return SortedDistinctTexts(count, read,
                               [this](QStringView a, QStringView b) { return Compare(a, b); });
}
