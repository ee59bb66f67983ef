#include "scan/ImageList.h"

#include "scan/ScanFolder.h"

QStringList SplitFilter(const QString& filter) {
    if (filter.isEmpty()) return {};
    return filter.split(';', Qt::KeepEmptyParts);
}

void ScanImageList(const QString& folder, const QString& filter, StringList& list) {
    // One update around all pieces: a sorted list orders its entries once, not per piece.
    ListUpdate update(list);
    for (const QString& piece : SplitFilter(filter)) ScanFolder(folder, piece, list, false);
}
