// SPDX-License-Identifier: GPL-3.0-or-later
// Debian builds neither libjpeg nor libpng for mingw, so Qt's readers (its JPEG plugin
// carries its own libjpeg, PNG is built into QtGui) decode every picture whole.
#include "wallpaper/RowReader.h"

std::unique_ptr<PictureRows> RowReader(const QString&, const QByteArray&) {
    return nullptr;
}
