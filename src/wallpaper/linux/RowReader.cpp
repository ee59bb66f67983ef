// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/RowReader.h"

#include "wallpaper/JpegRows.h"
#include "wallpaper/PngRows.h"

// Returns a row reader for PNG and for JPEG that is not CMYK; every other format gets null.
std::unique_ptr<PictureRows> RowReader(const QString& fileName, const QByteArray& format) {
    if (format == "jpeg") {
        auto jpeg = std::make_unique<JpegRows>(fileName);
        // A CMYK JPEG is dropped here and ends at the null return.
        if (!jpeg->IsCmyk()) return jpeg;
    }
    if (format == "png") return std::make_unique<PngRows>(fileName);
    return nullptr;
}
