// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

#include "scan/StringList.h"

// The pieces of a filter text: every ";" separates, empty pieces and blanks around a
// piece are kept; an empty text gives no piece.
QStringList SplitFilter(const QString& filter);

// Appends to list what one ScanFolder(folder, piece, list, false) per piece of filter
// would, piece by piece in the order of the filter text; list is not cleared. Every
// folder is read once for all pieces. Once stop is set the list gets only part of the
// hits.
void ScanImageList(const QString& folder, const QString& filter, StringList& list,
                   const std::atomic<bool>* stop = nullptr);
