// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG row decoder on arbitrary bytes as a file: a clear error or the rows, never a
// crash; rows of a picture without alpha are opaque. libFuzzer's -rss_limit_mb catches a
// decoder that takes more than its bound.
#include <algorithm>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "wallpaper/PngRows.h"

namespace {

// About as many rows as a screen shows, spread over the picture as when the layout
// reduces it: the rows in between are skipped, and a huge picture costs no more time.
constexpr int kRowsRead = 1024;

// The program refuses pictures beyond 1 GiB of 32-bit pixels before reading rows; an
// interlaced picture takes all of its pixels at once, so the fuzzer, with its smaller
// memory limit, reads rows only of pictures up to this size.
constexpr qint64 kLargestPixels = 32 * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("picture.png");
    fuzz::WriteScratch(file, data, size);
    try {
        PngRows rows(file);
        const QSize pictureSize = rows.Size();
        if (qint64(pictureSize.width()) * pictureSize.height() > kLargestPixels) return 0;
        const int step = std::max(1, pictureSize.height() / kRowsRead);
        for (int row = 0; row < pictureSize.height(); row += step) {
            const QRgb* pixels = rows.Row(row);
            if (rows.HasAlpha()) continue;
            fuzz::Require(std::all_of(pixels, pixels + pictureSize.width(),
                                      [](QRgb pixel) { return qAlpha(pixel) == 255; }),
                          "a picture without alpha has opaque rows");
        }
        rows.ReadToEnd();
    } catch (const std::runtime_error&) {
        // A broken picture is an error the user sees, as it should be.
    }
    return 0;
}
