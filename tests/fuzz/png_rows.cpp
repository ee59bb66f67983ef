// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG row decoder against libpng on arbitrary bytes as a file: both read it or both
// refuse it, and every pixel is libpng's but for the differences PngPixels.h states (the
// colour of a beyond-palette index as Qt fills it, 16-bit samples narrowed by Qt, any
// colour under alpha 0). Rows of a picture without alpha are opaque. libFuzzer's
// -rss_limit_mb catches a decoder that takes more than its bound.
#include <png.h>

#include <QRgba64>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "wallpaper/PngRows.h"

namespace {

[[noreturn]] void JumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng takes a buffer as large as a chunk claims, warning and passing over the chunk when
// it gets none; a block of more than this it gets none of, so that the fuzzer's memory
// limits apply to the reader alone.
constexpr size_t kLargestLibpngBlock = 64 * 1024 * 1024;

png_voidp LimitedMalloc(png_structp, png_alloc_size_t size) {
    return size > kLargestLibpngBlock ? nullptr : std::malloc(size);
}

void Free(png_structp, png_voidp block) {
    std::free(block);
}

void IgnoreMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Source {
    const std::uint8_t* data;
    size_t size;
    size_t at = 0;
};

void ReadSource(png_structp png, png_bytep target, size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "Read Error");
    std::memcpy(target, source->data + source->at, length);
    source->at += length;
}

// The bytes read by libpng, with its default settings, one row at a time in the order
// the reader hands rows out; pixels as 16-bit RGBA, palette pictures as indices mapped
// through libpng's palette and tRNS.
class LibpngRows {
  public:
    LibpngRows(const std::uint8_t* data, size_t size) : source_{data, size} {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning,
                                        nullptr, LimitedMalloc, Free);
        info_ = png_create_info_struct(png_);
        png_set_read_fn(png_, &source_, ReadSource);
    }
    ~LibpngRows() { png_destroy_read_struct(&png_, &info_, nullptr); }
    LibpngRows(const LibpngRows&) = delete;
    LibpngRows& operator=(const LibpngRows&) = delete;

    // False when libpng refuses the file's chunks before the image data.
    bool Start() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_info(png_, info_);
        width_ = int(png_get_image_width(png_, info_));
        height_ = int(png_get_image_height(png_, info_));
        depth_ = png_get_bit_depth(png_, info_);
        interlaced_ = png_get_interlace_type(png_, info_) == PNG_INTERLACE_ADAM7;
        palette_ = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE;
        if (palette_) {
            png_set_packing(png_);
            FillPalette();
        } else {
            png_set_expand(png_);
            png_set_expand_16(png_);
            png_set_gray_to_rgb(png_);
            png_set_add_alpha(png_, 0xffff, PNG_FILLER_AFTER);
            png_set_swap(png_);
        }
        png_read_update_info(png_, info_);
        bytes_.resize(png_get_rowbytes(png_, info_));
        return true;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Row `y` of the picture, asked for in increasing order; false when libpng fails.
    bool Row(int y, QRgb* target) {
        if (setjmp(png_jmpbuf(png_))) return false;
        if (!interlaced_) {
            while (rowsRead_ <= y) ReadRow(width_, target);
            return true;
        }
        if (passes_.empty()) ReadEarlyPasses();
        if (y % 2 == 0) {
            GatherEvenRow(y, target);
        } else {
            while (rowsRead_ <= y / 2) ReadRow(width_, target);
        }
        return true;
    }

    // The rest of the rows and the chunks up to IEND; false when libpng fails.
    bool End() {
        if (setjmp(png_jmpbuf(png_))) return false;
        scratch_.resize(size_t(width_));
        if (interlaced_ && passes_.empty()) ReadEarlyPasses();
        const int rows = interlaced_ ? PNG_PASS_ROWS(height_, 6) : height_;
        while (rowsRead_ < rows) ReadRow(width_, scratch_.data());
        png_read_end(png_, nullptr);
        return true;
    }

  private:
    void FillPalette() {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png_, info_, &colours, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        png_get_tRNS(png_, info_, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < count; ++i) {
            table_[size_t(i)] = qRgba(colours[i].red, colours[i].green, colours[i].blue,
                                      i < alphaCount ? alpha[i] : 255);
        }
        // Beyond the palette: Qt's white second entry of a 1-bit table, else entry 0.
        const QRgb beyond = depth_ == 1 ? qRgb(255, 255, 255) : table_[0];
        std::fill(table_.begin() + count, table_.end(), beyond);
    }

    void ReadRow(int width, QRgb* target) {
        png_read_row(png_, bytes_.data(), nullptr);
        ++rowsRead_;
        for (int x = 0; x < width; ++x) {
            if (palette_) {
                target[x] = table_[bytes_[size_t(x)]];
            } else {
                QRgba64 wide;
                std::memcpy(&wide, bytes_.data() + 8 * size_t(x), sizeof wide);
                target[x] = wide.toArgb32();
            }
        }
    }

    void ReadEarlyPasses() {
        for (int pass = 0; pass < 6; ++pass) {
            const int width = int(PNG_PASS_COLS(width_, pass));
            const int height = width == 0 ? 0 : int(PNG_PASS_ROWS(height_, pass));
            // Grown row by row, so that memory follows the data as the reader's does.
            std::vector<QRgb>& pixels = passes_.emplace_back();
            for (int y = 0; y < height; ++y) {
                pixels.resize(pixels.size() + size_t(width));
                ReadRow(width, pixels.data() + size_t(y) * size_t(width));
            }
        }
        rowsRead_ = 0;
    }

    void GatherEvenRow(int y, QRgb* target) const {
        for (int pass = 0; pass < 6; ++pass) {
            const int width = int(PNG_PASS_COLS(width_, pass));
            const int top = int(PNG_PASS_START_ROW(pass)), down = 1 << PNG_PASS_ROW_SHIFT(pass);
            if (width == 0 || y < top || (y - top) % down != 0) continue;
            const QRgb* row = passes_[size_t(pass)].data() + size_t((y - top) / down) * width;
            const int left = int(PNG_PASS_START_COL(pass)), across = 1 << PNG_PASS_COL_SHIFT(pass);
            for (int i = 0; i < width; ++i) target[left + i * across] = row[i];
        }
    }

    Source source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int width_ = 0, height_ = 0, depth_ = 0;
    bool interlaced_ = false, palette_ = false;
    std::array<QRgb, 256> table_{};
    std::vector<png_byte> bytes_;
    std::vector<QRgb> scratch_;
    std::vector<std::vector<QRgb>> passes_;
    int rowsRead_ = 0;  // of the picture, or of an interlaced one's last pass
};

bool SamePixel(QRgb ours, QRgb libpngs) {
    return ours == libpngs || (qAlpha(ours) == 0 && qAlpha(libpngs) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("picture.png");
    static const QtMessageHandler quiet = qInstallMessageHandler(IgnoreMessage);
    (void)quiet;
    fuzz::WriteScratch(file, data, size);
    std::unique_ptr<PngRows> ours;
    try {
        ours = std::make_unique<PngRows>(file);
    } catch (const std::runtime_error&) {
        // Refused before the rows, which libpng has to do too.
    }
    LibpngRows libpng(data, size);
    bool libpngReads = libpng.Start();
    if (ours && libpngReads) {
        fuzz::Require(ours->Size() == QSize(libpng.Width(), libpng.Height()),
                      "the reader's size is libpng's");
    }
    const int width = libpngReads ? libpng.Width() : 0;
    const bool opaque = ours && !ours->HasAlpha();
    std::vector<QRgb> expected(static_cast<size_t>(width));
    for (int y = 0; y < (libpngReads ? libpng.Height() : 0); ++y) {
        const QRgb* row = nullptr;
        try {
            if (ours) row = ours->Row(y);
        } catch (const std::runtime_error&) {
            ours.reset();
        }
        libpngReads = libpng.Row(y, expected.data());
        if (!libpngReads) break;
        if (!row) continue;
        fuzz::Require(!opaque || std::all_of(row, row + width,
                                             [](QRgb pixel) { return qAlpha(pixel) == 255; }),
                      "a picture without alpha has opaque rows");
        fuzz::Require(std::equal(row, row + width, expected.begin(), SamePixel),
                      "every pixel is libpng's");
    }
    if (ours) {
        try {
            ours->ReadToEnd();
        } catch (const std::runtime_error&) {
            ours.reset();
        }
    }
    libpngReads = libpngReads && libpng.End();
    fuzz::Require(bool(ours) == libpngReads, "the reader reads what libpng reads, and only that");
    return 0;
}
