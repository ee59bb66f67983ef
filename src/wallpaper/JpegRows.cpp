#include "wallpaper/JpegRows.h"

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

    [[noreturn]] void Fail() const {
        FailReadingPicture(fileName, QString::fromLocal8Bit(errors.message));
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
        std::snprintf(s.errors.message, sizeof s.errors.message, "%s",
                      "die Datei endet vor dem Ende des Bildes.");
        s.Fail();
    }
    ++s.nextRow;
    return s.row.data();
}
