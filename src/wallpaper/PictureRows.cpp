#include "wallpaper/PictureRows.h"

#include <stdexcept>

#include "scan/FileAccess.h"

std::FILE* OpenPictureFile(const QString& fileName) {
    std::FILE* file = std::fopen(NativePath(fileName).c_str(), "rb");
    if (!file) {
        throw std::runtime_error(QString("Die Bilddatei \"%1\" konnte nicht geöffnet werden.")
                                     .arg(fileName)
                                     .toStdString());
    }
    return file;
}

void FailReadingPicture(const QString& fileName, const QString& reason) {
    throw std::runtime_error(QString("Die Bilddatei \"%1\" konnte nicht gelesen werden: %2")
                                 .arg(fileName, reason)
                                 .toStdString());
}
