// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "wallpaper/PictureRows.h"

// A reader that decodes the picture row by row, for the formats (as QImageReader names
// them) it handles; nullptr leaves the picture to Qt's reader, whole. Linux reads colour
// JPEGs and PNGs row by row; the Windows build has no row readers.
std::unique_ptr<PictureRows> RowReader(const QString& fileName, const QByteArray& format);
