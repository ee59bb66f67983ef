// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ImageList.h"

#include <vector>

#include "scan/ScanFolder.h"

QStringList SplitFilter(const QString& filter) {
    if (filter.isEmpty()) return {};
    return filter.split(';', Qt::KeepEmptyParts);
}

// The result of one ScanFolder per piece, appended piece after piece, from one read of
// every folder: the hits are kept per piece and added in the order of the pieces.
void ScanImageList(const QString& folder, const QString& filter, StringList& list,
                   const std::atomic<bool>* stop) {
    const QStringList pieces = SplitFilter(filter);
    std::vector<QStringList> hitsOfPiece(static_cast<size_t>(pieces.size()));
    SearchFolderTree(
        folder, pieces,
        [&hitsOfPiece](size_t piece, const QString& hit) { hitsOfPiece[piece].append(hit); }, stop);
    // One update around all pieces: a sorted list orders its entries once, not per piece.
    ListUpdate update(list);
    for (const QStringList& hits : hitsOfPiece) {
        for (const QString& hit : hits) list.Add(hit);
    }
}
