// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/JpegRows.h"

#include <QCoreApplication>
#include <csetjmp>
#include <optional>

// jpeglib.h needs the declarations of stdio.h first.
#include <jpeglib.h>

namespace {

// libjpeg reports errors through a callback that must not return: it jumps back to the
// call that started the failing libjpeg function, which then throws.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ExitOnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a picture cut short, say) leave the rest grey, as Qt's reader does.
void IgnoreMessage(j_common_ptr) {}

// The rows of blocks whose samples a component keeps: the one decoded, with the
// neighbouring rows that smooth upsampling reads, counted as one more.
constexpr qint64 kBlockRowsOfSamples = 2;

qint64 RoundUp(qint64 value, qint64 multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

struct JpegRows::State {
    QString fileName;
    std::optional<PictureFile> file;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
    bool started = false;
    int nextRow = 0;
    std::vector<QRgb> row;

    ~State() {
        if (created) jpeg_destroy_decompress(&info);
    }

    [[noreturn]] void Fail() const { FailDecoding(fileName, "JPEG", errors.message); }

    // What libjpeg will allocate: for a file of several scans the coefficients of the
    // whole picture, kept until the last scan is read; either way some rows of samples
    // and of upsampled samples per component.
    qint64 DecoderBytes() {
        jpeg_calc_output_dimensions(&info);
        const bool wholeCoefficients = jpeg_has_multiple_scans(&info);
        qint64 bytes = qint64(info.output_width) * sizeof(QRgb);
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            const qint64 blockColumns = RoundUp(component.width_in_blocks, component.h_samp_factor);
            const qint64 blockRows = RoundUp(component.height_in_blocks, component.v_samp_factor);
            if (wholeCoefficients) bytes += blockColumns * blockRows * qint64(sizeof(JBLOCK));
            bytes +=
                kBlockRowsOfSamples * component.v_samp_factor * DCTSIZE * blockColumns * DCTSIZE +
                qint64(info.max_v_samp_factor) * info.output_width;
        }
        return bytes;
    }
};

JpegRows::JpegRows(const QString& fileName) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.fileName = fileName;
    s.file.emplace(fileName);
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = ExitOnError;
    s.errors.base.output_message = IgnoreMessage;
    if (setjmp(s.errors.jump)) s.Fail();
    jpeg_create_decompress(&s.info);
    s.created = true;
    jpeg_stdio_src(&s.info, s.file->get());
    jpeg_read_header(&s.info, TRUE);
    CheckDecoderMemory(fileName, s.DecoderBytes());
    // libjpeg's own ceiling: a whole-picture buffer beyond it is an error, not an allocation.
    s.info.mem->max_memory_to_use = long(kDecoderLimitMb) * 1024 * 1024;
}

JpegRows::~JpegRows() = default;

QSize JpegRows::Size() const {
    return QSize(int(state_->info.image_width), int(state_->info.image_height));
}

bool JpegRows::IsCmyk() const {
    return state_->info.jpeg_color_space == JCS_CMYK || state_->info.jpeg_color_space == JCS_YCCK;
}

const QRgb* JpegRows::Row(int row) {
    State& s = *state_;
    if (setjmp(s.errors.jump)) s.Fail();
    if (!s.started) {
        s.info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        jpeg_start_decompress(&s.info);
        s.started = true;
        s.row.resize(s.info.output_width);
    }
    if (row < s.nextRow) return s.row.data();
    // Rows in between are decoded only as far as the rows after them need; their
    // colour conversion is left out.
    if (row > s.nextRow)
        s.nextRow += int(jpeg_skip_scanlines(&s.info, JDIMENSION(row - s.nextRow)));
    JSAMPROW target = reinterpret_cast<JSAMPROW>(s.row.data());
    if (s.nextRow != row || jpeg_read_scanlines(&s.info, &target, 1) != 1) {
        FailReadingPicture(
            s.fileName,
            QCoreApplication::translate("Wallpaper", "die Datei endet vor dem Ende des Bildes."));
    }
    ++s.nextRow;
    return s.row.data();
}
