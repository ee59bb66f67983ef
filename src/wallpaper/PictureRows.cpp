// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PictureRows.h"

#include <stdexcept>

void FailReadingPicture(const QString& fileName, const QString& reason) {
    throw std::runtime_error(QString("Die Bilddatei \"%1\" konnte nicht gelesen werden: %2")
                                 .arg(fileName, reason)
                                 .toStdString());
}

void CheckDecoderMemory(const QString& fileName, qint64 bytes) {
    if (bytes > qint64(kDecoderLimitMb) * 1024 * 1024) {
        FailReadingPicture(fileName, QString("das Entpacken des Bildes bräuchte mehr als %1 MiB "
                                             "Speicher.")
                                         .arg(kDecoderLimitMb));
    }
}
