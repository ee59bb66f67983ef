// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG row decoder on arbitrary bytes as a file: a clear error or the rows, never a
// crash; rows of a picture without alpha are opaque. libFuzzer's -rss_limit_mb catches a
// decoder that takes more than its bound.
#include <algorithm>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PictureRowsFuzz.h"
#include "wallpaper/PngRows.h"

namespace {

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
        const bool opaque = !rows.HasAlpha();
        fuzz::ReadRowsAsTheLayoutDoes(rows, [&](const QRgb* pixels) {
            fuzz::Require(!opaque || std::all_of(pixels, pixels + pictureSize.width(),
                                                 [](QRgb pixel) { return qAlpha(pixel) == 255; }),
                          "a picture without alpha has opaque rows");
        });
        rows.ReadToEnd();
    } catch (const std::runtime_error&) {
        // A broken picture is an error the user sees, as it should be.
    }
    return 0;
}
