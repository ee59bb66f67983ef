// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PictureRows.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "scan/FileAccess.h"

namespace {

constexpr long kLargestReadBuffer = 256 * 1024;

long ReadBufferSize(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) return BUFSIZ;
    return std::clamp<long>(static_cast<long>(status.st_size), BUFSIZ, kLargestReadBuffer);
}

}  // namespace

PictureFile::PictureFile(const QString& fileName)
    : file_(std::fopen(NativePath(fileName).c_str(), "rb"), std::fclose) {
    if (!file_) {
        throw std::runtime_error(
            QCoreApplication::translate("Wallpaper",
                                        "Die Bilddatei \"%1\" konnte nicht geöffnet werden.")
                .arg(fileName)
                .toStdString());
    }
    const long size = ReadBufferSize(file_.get());
    buffer_ = std::make_unique<char[]>(static_cast<size_t>(size));
    std::setvbuf(file_.get(), buffer_.get(), _IOFBF, static_cast<size_t>(size));
}

void FailReadingPicture(const QString& fileName, const QString& reason) {
    throw std::runtime_error(
        QCoreApplication::translate("Wallpaper",
                                    "Die Bilddatei \"%1\" konnte nicht gelesen werden: %2")
            .arg(fileName, reason)
            .toStdString());
}

void FailDecoding(const QString& fileName, const char* kind, const char* report) {
    qWarning("%s: %s", qUtf8Printable(fileName), report);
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
