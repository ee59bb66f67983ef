// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG row decoder on arbitrary bytes as a file: a clear error or the rows, never a
// crash; libFuzzer's -rss_limit_mb catches a decoder that takes more than its bound.
#include <algorithm>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "wallpaper/JpegRows.h"

namespace {

// About as many rows as a screen shows, spread over the picture as when the layout
// reduces it: the rows in between are skipped, and a huge picture costs no more time.
constexpr int kRowsRead = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("picture.jpg");
    fuzz::WriteScratch(file, data, size);
    try {
        JpegRows rows(file);
        if (rows.IsCmyk()) return 0;
        const QSize pictureSize = rows.Size();
        const int step = std::max(1, pictureSize.height() / kRowsRead);
        std::uint32_t sum = 0;
        for (int row = 0; row < pictureSize.height(); row += step) {
            const QRgb* pixels = rows.Row(row);
            for (int x = 0; x < pictureSize.width(); ++x) sum += pixels[x];
        }
        (void)sum;
    } catch (const std::runtime_error&) {
        // A broken picture is an error the user sees, as it should be.
    }
    return 0;
}
