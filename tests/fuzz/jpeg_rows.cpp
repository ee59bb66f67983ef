// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG row decoder on arbitrary bytes as a file: a clear error or the rows, never a
// crash; libFuzzer's -rss_limit_mb catches a decoder that takes more than its bound.
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PictureRowsFuzz.h"
#include "wallpaper/JpegRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("picture.jpg");
    fuzz::WriteScratch(file, data, size);
    try {
        JpegRows rows(file);
        if (rows.IsCmyk()) return 0;
        const int width = rows.Size().width();
        std::uint32_t sum = 0;
        fuzz::ReadRowsAsTheLayoutDoes(rows, [&](const QRgb* pixels) {
            for (int x = 0; x < width; ++x) sum += pixels[x];
        });
        (void)sum;
    } catch (const std::runtime_error&) {
        // A broken picture is an error the user sees, as it should be.
    }
    return 0;
}
