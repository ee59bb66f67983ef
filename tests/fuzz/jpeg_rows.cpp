// The JPEG row decoder on arbitrary bytes as a file: a clear error or the rows, never a
// crash; libFuzzer's -malloc_limit_mb catches an allocation beyond the program's limit.
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "wallpaper/JpegRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("picture.jpg");
    fuzz::WriteScratch(file, data, size);
    try {
        JpegRows rows(file);
        const QSize pictureSize = rows.Size();
        // The program refuses pictures beyond its allocation limit before it decodes them;
        // decoding a huge one only costs the fuzzer time.
        if (rows.IsCmyk() || qint64(pictureSize.width()) * pictureSize.height() > 4'000'000) {
            return 0;
        }
        std::uint32_t sum = 0;
        for (int row = 0; row < pictureSize.height(); ++row) {
            const QRgb* pixels = rows.Row(row);
            for (int x = 0; x < pictureSize.width(); ++x) sum += pixels[x];
        }
        (void)sum;
    } catch (const std::runtime_error&) {
        // A broken picture is an error the user sees, as it should be.
    }
    return 0;
}
