// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PngRows.h"

#include <QCoreApplication>
#include <QImage>
#include <csetjmp>
#include <cstring>
#include <optional>

#include <png.h>

namespace {

// libpng's error callback must not return: it jumps back to the call that started the
// failing libpng function, which then throws.
struct ErrorJump {
    std::jmp_buf jump;
    char message[200] = {};
};

void ExitOnError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<ErrorJump*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->jump, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

struct PngRows::State {
    QString fileName;
    std::optional<PictureFile> file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorJump errors;
    bool readable = false;
    bool sixteenBits = false;
    bool alpha = false;
    bool started = false;
    int nextRow = 0;
    // The row as libpng gives it: in Qt's 32-bit format, or in its 64-bit format that
    // Qt converts to `narrow`.
    QImage wide;
    QImage narrow;

    ~State() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    [[noreturn]] void Fail() const { FailDecoding(fileName, "PNG", errors.message); }

    // The transformations Qt's reader sets for these kinds on a little-endian machine:
    // 16-bit samples swapped, blue first in 8-bit rows, an opaque filler where there is
    // no alpha channel.
    void StartDecoding() {
        if (sixteenBits) {
            png_set_swap(png);
            if (!alpha) png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        } else {
            png_set_bgr(png);
            if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        }
        png_read_update_info(png, info);
        const int width = int(png_get_image_width(png, info));
        const QImage::Format format = sixteenBits
                                          ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                          : (alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        wide = QImage(width, 1, format);
        if (wide.isNull()) {
            FailReadingPicture(fileName,
                               QCoreApplication::translate("Wallpaper", "zu wenig Speicher."));
        }
        started = true;
    }
};

PngRows::PngRows(const QString& fileName) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.fileName = fileName;
    s.file.emplace(fileName);
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.errors, ExitOnError, IgnoreWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.info) {
        FailReadingPicture(fileName,
                           QCoreApplication::translate("Wallpaper", "zu wenig Speicher."));
    }
    if (setjmp(s.errors.jump)) s.Fail();
    png_init_io(s.png, s.file->get());
    png_read_info(s.png, s.info);
    const int colourType = png_get_color_type(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    s.alpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    s.sixteenBits = depth == 16;
    s.readable = Q_BYTE_ORDER == Q_LITTLE_ENDIAN && (colourType == PNG_COLOR_TYPE_RGB || s.alpha) &&
                 (depth == 8 || depth == 16) &&
                 png_get_interlace_type(s.png, s.info) == PNG_INTERLACE_NONE &&
                 !png_get_valid(s.png, s.info, PNG_INFO_tRNS);
}

PngRows::~PngRows() = default;

bool PngRows::IsReadable() const {
    return state_->readable;
}

QSize PngRows::Size() const {
    return QSize(int(png_get_image_width(state_->png, state_->info)),
                 int(png_get_image_height(state_->png, state_->info)));
}

bool PngRows::HasAlpha() const {
    return state_->alpha;
}

const QRgb* PngRows::Row(int row) {
    State& s = *state_;
    if (setjmp(s.errors.jump)) s.Fail();
    if (!s.started) s.StartDecoding();
    if (row >= s.nextRow) {
        // Rows before the one asked for are inflated all the same: each is filtered
        // against the row above it.
        while (s.nextRow <= row) {
            png_read_row(s.png, s.wide.bits(), nullptr);
            ++s.nextRow;
        }
        if (s.sixteenBits) {
            s.narrow =
                s.wide.convertToFormat(s.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        }
    }
    const QImage& pixels = s.sixteenBits ? s.narrow : s.wide;
    return reinterpret_cast<const QRgb*>(pixels.constBits());
}
