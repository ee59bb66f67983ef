// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PictureRows.h"

#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

void FailReadingPicture(const QString& fileName, const QString& reason) {
    throw std::runtime_error(
        QCoreApplication::translate("Wallpaper",
                                    "Die Bilddatei \"%1\" konnte nicht gelesen werden: %2")
            .arg(QDir::toNativeSeparators(fileName), reason)
            .toStdString());
}

void WarnDecoding(const QString& fileName, const char* report) {
    qWarning("%s: %s", qUtf8Printable(fileName), report);
}

void FailDecoding(const QString& fileName, const char* kind, const char* report) {
    WarnDecoding(fileName, report);
    FailReadingPicture(fileName, QCoreApplication::translate(
                                     "Wallpaper", "der Inhalt ist beschädigt oder kein %1-Bild.")
                                     .arg(QLatin1String(kind)));
}

void CheckDecoderMemory(const QString& fileName, qint64 bytes) {
    if (bytes > qint64(kDecoderLimitMb) * 1024 * 1024) {
        FailReadingPicture(fileName, QCoreApplication::translate(
                                         "Wallpaper",
                                         "das Entpacken des Bildes bräuchte mehr als %1 MiB "
                                         "Speicher.")
                                         .arg(kDecoderLimitMb));
    }
}
