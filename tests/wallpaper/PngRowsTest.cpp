// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG reader against libpng: pixels against Qt's reader (libpng underneath) on a
// table of PNGs that libpng writes, errors against libpng's own on damaged ones.
#include "wallpaper/PngRows.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WallpaperTestSupport.h"
#include "wallpaper/Transparency.h"

namespace {

// The colour every transparent pixel is laid over, both in the expected picture (OverBackdrop) and
// in the reader's rows (RowsOverBackdrop), so that pictures with alpha can be compared as opaque
// colours.
const QRgb kBackdrop = qRgb(0x33, 0x66, 0x99);

// One kind of PNG: colour type, bit depth, interlacing, and whether it has a tRNS chunk;
// its size, and the filters libpng may choose from.
struct Kind {
    int colourType;
    int depth;
    bool interlaced;
    bool transparency;
    int width;
    int height;
    // PNG_ALL_FILTERS lets libpng pick a filter for each row; a single filter flag makes libpng
    // use that filter on every row.
    int filters = PNG_ALL_FILTERS;
};

// Builds a name that differs for every kind AllKinds produces, so it serves as the trace label and
// as the file name, e.g. "type0_depth1_adam7_tRNS_5x3_filters" followed by the filter flags.
std::string NameOf(const Kind& kind) {
    return "type" + std::to_string(kind.colourType) + "_depth" + std::to_string(kind.depth) +
           (kind.interlaced ? "_adam7" : "") + (kind.transparency ? "_tRNS" : "") + "_" +
           std::to_string(kind.width) + "x" + std::to_string(kind.height) + "_filters" +
           std::to_string(kind.filters);
}

// Samples per pixel: grey and palette fall to the default of one sample, a palette pixel being a
// single index.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// Every colour type with each of its depths, plain and interlaced, with and without
// tRNS where the type may have one; in a size whose Adam7 passes are all partial and in
// one smaller than the first pass's step; each filter alone and all of them.
std::vector<Kind> AllKinds() {
    // The bit depths PNG allows for each colour type; the types with an alpha channel never get a
    // tRNS chunk, since PNG forbids it there.
    const struct {
        int colourType;
        std::vector<int> depths;
        bool mayHaveTransparency;
    } types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true}, {PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},  {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
    };
    std::vector<Kind> kinds;
    for (const auto& type : types) {
        for (int depth : type.depths) {
            for (bool interlaced : {false, true}) {
                for (bool transparency : {false, true}) {
                    if (transparency && !type.mayHaveTransparency) continue;
                    // Adam7's first pass steps 8 pixels in both directions, so 5 × 3 lies inside
                    // one step, while 37 and 29 are not multiples of 8 and leave every pass with a
                    // partial last block.
                    for (QSize size : {QSize(37, 29), QSize(5, 3)}) {
                        for (int filters : {PNG_ALL_FILTERS, PNG_FILTER_NONE, PNG_FILTER_SUB,
                                            PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH}) {
                            // 240 grey, 96 RGB, 192 palette and 48 each of the two alpha types:
                            // 624 kinds in all.
                            kinds.push_back({type.colourType, depth, interlaced, transparency,
                                             size.width(), size.height(), filters});
                        }
                    }
                }
            }
        }
    }
    return kinds;
}

// A sample value of `depth` bits that looks random but repeats from run to run.
unsigned SampleAt(unsigned index, int depth) {
    // A multiplicative hash followed by xor-shift mixing, so neighbouring indices give unrelated
    // bits; the mask keeps the low `depth` bits, e.g. 0x1 at depth 1 and 0xFFFF at depth 16.
    unsigned value = index * 2654435761u;
    value ^= value >> 13;
    value *= 0x5bd1e995u;
    value ^= value >> 15;
    return value & ((1u << depth) - 1);
}

// The transparent sample value of a grey or colour picture, which every seventh pixel
// takes.
unsigned TransparentSample(int channel, int depth) {
    // Each channel has one fixed hash index, so the value Samples writes into every seventh pixel
    // and the colour WritePng puts in tRNS agree.
    return SampleAt(977u + unsigned(channel), depth);
}

// The write callback: appends libpng's output to the QByteArray that png_set_write_fn registered
// as the io pointer.
void AppendToArray(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<char*>(data), qsizetype(length));
}

// libpng takes a flush callback; output to memory has nothing to flush.
void FlushNothing(png_structp) {}

// Stores libpng's message in the string registered as the error pointer, then jumps back to the
// caller's setjmp; libpng requires that an error handler never return.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

// Drops warnings, which include the benign errors that WritePng turns into warnings.
void IgnoreWarning(png_structp, png_const_charp) {}

// The rows of a picture of `kind` as packed PNG samples.
std::vector<std::vector<png_byte>> Samples(const Kind& kind) {
    const int channels = ChannelsOf(kind.colourType);
    // Bits per row rounded up to whole bytes: 37 pixels of 1-bit grey take (37 + 7) / 8 = 5 bytes,
    // 37 pixels of 16-bit RGB take 37 × 48 / 8 = 222 bytes.
    const size_t rowBytes = (size_t(kind.width) * size_t(channels * kind.depth) + 7) / 8;
    // Rows start zeroed, which the packing below needs because samples narrower than a byte are
    // ORed in.
    std::vector<std::vector<png_byte>> rows(size_t(kind.height), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < kind.height; ++y) {
        for (int x = 0; x < kind.width; ++x) {
            const unsigned pixel = unsigned(y * kind.width + x);
            for (int c = 0; c < channels; ++c) {
                // Every pixel uses four consecutive hash indices whatever its channel count, so a
                // given pixel's first sample is the same across colour types.
                unsigned value = SampleAt(pixel * 4 + unsigned(c), kind.depth);
                // A palette's transparency goes by index in tRNS, not by sample value, so palette
                // pixels keep their hashed indices.
                if (kind.transparency && kind.colourType != PNG_COLOR_TYPE_PALETTE &&
                    pixel % 7 == 0) {
                    value = TransparentSample(c, kind.depth);
                }
                // The sample's offset in bits from the start of the row.
                const size_t bit = (size_t(x) * size_t(channels) + size_t(c)) * size_t(kind.depth);
                png_byte* row = rows[size_t(y)].data();
                // 16-bit samples are stored big-endian, as PNG requires.
                if (kind.depth == 16) {
                    row[bit / 8] = png_byte(value >> 8);
                    row[bit / 8 + 1] = png_byte(value);
                } else {
                    // Narrow samples fill a byte from its most significant bit: a 2-bit sample at
                    // bit 6 is shifted by 8 − 2 − 6 = 0 into the lowest two bits; an 8-bit sample
                    // always has bit % 8 == 0 and no shift.
                    row[bit / 8] |= png_byte(value << (8 - kind.depth - int(bit % 8)));
                }
            }
        }
    }
    return rows;
}

// The picture written by libpng with the kind's filters. A palette has fewer entries
// than the depth allows, so some indices point beyond it; its tRNS covers a few entries.
QByteArray WritePng(const Kind& kind) {
    QByteArray bytes;
    std::string error;
    std::vector<std::vector<png_byte>> rows = Samples(kind);
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows) rowPointers.push_back(row.data());
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, JumpOnError, IgnoreWarning);
    png_infop info = png_create_info_struct(png);
    // Any libpng error in the calls below lands here through JumpOnError; the struct is freed and
    // an empty array returned, after the failure is recorded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << NameOf(kind) << ": " << error;
        return {};
    }
    png_set_write_fn(png, &bytes, AppendToArray, FlushNothing);
    png_set_benign_errors(png, 1);  // indices beyond the palette are wanted
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kind.filters);
    png_set_IHDR(png, info, png_uint_32(kind.width), png_uint_32(kind.height), kind.depth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Three quarters of the indices the depth allows, at least one: 1 entry at depth 1, 3 at
        // depth 2, 12 at depth 4, 192 at depth 8, while Samples draws indices from the whole
        // range.
        const int entries = std::max(1, (1 << kind.depth) * 3 / 4);
        std::vector<png_color> palette(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i) {
            // Palette colours come from hash indices 3i to 3i + 2 at 8 bits.
            palette[size_t(i)] = {png_byte(SampleAt(unsigned(i) * 3, 8)),
                                  png_byte(SampleAt(unsigned(i) * 3 + 1, 8)),
                                  png_byte(SampleAt(unsigned(i) * 3 + 2, 8))};
        }
        png_set_PLTE(png, info, palette.data(), entries);
        if (kind.transparency) {
            // Only the first min(entries, 4) values are written: at depth 1 the single entry gets
            // alpha 0.
            const png_byte alpha[] = {0, 128, 255, 7};
            png_set_tRNS(png, info, alpha, std::min(entries, 4), nullptr);
        }
    } else if (kind.transparency) {
        png_color_16 colour{};
        // Grey and red both take channel 0's sample, so the tRNS colour matches the pixels Samples
        // set to it whether the picture is grey or RGB.
        colour.gray = png_uint_16(TransparentSample(0, kind.depth));
        colour.red = png_uint_16(TransparentSample(0, kind.depth));
        colour.green = png_uint_16(TransparentSample(1, kind.depth));
        colour.blue = png_uint_16(TransparentSample(2, kind.depth));
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // libpng writes in this order: the header chunks, then the image data, then the chunks after
    // it and IEND.
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// libpng's verdict on a file read through to IEND, its benign errors warnings as they
// are by default; empty when libpng reads it.
std::string LibpngError(const QByteArray& bytes) {
    struct Source {
        const QByteArray* bytes;
        qsizetype at = 0;
    } source{&bytes};
    std::string error;
    std::vector<png_byte> row;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, JumpOnError, IgnoreWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // A failure always gives a non-empty result, since callers take an empty string as libpng
        // reading the file.
        return error.empty() ? "unknown" : error;
    }
    // A lambda without captures, so it converts to libpng's callback pointer; asking beyond the
    // end of the bytes raises "Read Error", so a cut file fails inside libpng.
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, size_t length) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->at + qsizetype(length) > s->bytes->size()) png_error(p, "Read Error");
        std::memcpy(data, s->bytes->constData() + s->at, length);
        s->at += qsizetype(length);
    });
    png_read_info(png, info);
    // Seven passes for an Adam7 picture and one otherwise; with this set, each pass is read as
    // full-height rows.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row buffer is sized after png_read_update_info, when libpng knows the width of its
    // output rows.
    row.resize(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        // Every row of every pass is read so that all the image data is inflated and checked.
        for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y) {
            png_read_row(png, row.data(), nullptr);
        }
    }
    // Reads the chunks after the image data through IEND, so damage there, such as the end chunk's
    // CRC, is reported too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
}

// libpng's pixels as 16-bit RGBA, tRNS made alpha, in 64-bit pixels.
QImage LibpngExpanded(const QString& path) {
    std::string error;
    QImage picture;
    PictureFile file(path);
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, JumpOnError, IgnoreWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return QImage();
    }
    // PictureFile's pointer is handed to png_init_io, which reads from a C FILE.
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Palette and low-depth grey become 8-bit samples and tRNS becomes alpha; then every sample is
    // widened to 16 bits, grey turned into RGB, an opaque alpha added where there is none, and the
    // bytes of each sample swapped to little-endian, the order of Format_RGBA64's 16-bit channels
    // on a little-endian machine.
    png_set_expand(png);
    png_set_expand_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
    png_set_swap(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The size is taken after png_read_update_info, for the transformed rows.
    picture = QImage(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)),
                     QImage::Format_RGBA64);
    for (int pass = 0; pass < passes; ++pass) {
        // With interlace handling, each pass's pixels are merged into the row already in the
        // scanline, so the picture is complete after the last pass.
        for (int y = 0; y < picture.height(); ++y) png_read_row(png, picture.scanLine(y), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

// What the program showed so far: Qt's reader. Qt 6.4 reads a 16-bit colour PNG with
// tRNS into 64-bit pixels without expanding it, which garbles the rows; there libpng's
// own expanded pixels count, narrowed by Qt.
QImage Expected(const QString& path, const Kind& kind) {
    // Only 16-bit RGB with tRNS goes to libpng's expanded pixels; every other kind is taken from
    // Qt's reader.
    if (kind.colourType == PNG_COLOR_TYPE_RGB && kind.depth == 16 && kind.transparency) {
        return LibpngExpanded(path);
    }
    return QImageReader(path, "png").read();
}

// Each test writes its files into a temporary directory that QTemporaryDir removes when the
// fixture goes.
class PngRowsTest : public ::testing::Test {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        return WriteInto(temp, name, bytes);
    }

    QTemporaryDir temp;
};

// Rows laid over the backdrop as the renderer receives them: equal to Qt's whole picture
// laid over it, also when rows are skipped or asked for twice.
TEST_F(PngRowsTest, RowsEqualThoseOfQtsReaderForEveryKind) {
    for (const Kind& kind : AllKinds()) {
        SCOPED_TRACE(NameOf(kind));
        const QString path = Write(QString::fromStdString(NameOf(kind)) + ".png", WritePng(kind));
        QImage whole = Expected(path, kind);
        ASSERT_FALSE(whole.isNull());
        // Taken before the picture is laid over the backdrop, so it records what Qt read from the
        // file.
        const bool qtHasAlpha = whole.hasAlphaChannel();
        whole = OverBackdrop(std::move(whole), kBackdrop);

        // Kept as PngRows to check its size and alpha, then moved into a PictureRows pointer so
        // that it can be wrapped.
        auto png = std::make_unique<PngRows>(path);
        EXPECT_EQ(png->Size(), whole.size());
        EXPECT_EQ(png->HasAlpha(), qtHasAlpha);
        std::unique_ptr<PictureRows> rows = std::move(png);
        // Only a picture with alpha is laid over the backdrop, as in the expected picture.
        if (rows->HasAlpha()) rows = std::make_unique<RowsOverBackdrop>(std::move(rows), kBackdrop);
        // The step alternates between 1 and 2: rows 0, 1, 3, 4, 6, 7, 9 and so on, skipping every
        // row y with y % 3 == 2.
        for (int y = 0; y < whole.height(); y += 1 + y % 3) {
            // Each row is asked for twice; the second call must give the same pixels.
            for (int again = 0; again < 2; ++again) {
                const QRgb* got = rows->Row(y);
                const auto* want = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
                int x = 0;
                while (x < whole.width() && got[x] == want[x]) ++x;
                // The message, and with it got[x], is evaluated only on failure, when x names the
                // first pixel that differs.
                ASSERT_EQ(x, whole.width())
                    << "row " << y << ": " << std::hex << got[x] << " instead of " << want[x];
            }
        }
        // Reads the rest of the file after the rows; an intact file must end without an error.
        EXPECT_NO_THROW(rows->ReadToEnd());
    }
}

// A PNG as its chunks, to be damaged and written again with fresh CRCs.
struct Chunk {
    // The four letters of the chunk's type and its data, without the length and the CRC, which
    // ChunkBytes writes anew.
    QByteArray type;
    QByteArray data;
};

// Skips the 8-byte signature and takes each chunk's 12 bytes of length, type and CRC plus its
// data; CRCs are not checked, and it stops once fewer than 12 bytes remain.
std::vector<Chunk> ChunksOf(const QByteArray& png) {
    std::vector<Chunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, qsizetype(length))});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// The length in big-endian, the type and data, and a CRC over the type and data only, as PNG lays
// a chunk out.
QByteArray ChunkBytes(const Chunk& chunk) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(chunk.data.size()), bytes.data());
    const QByteArray body = chunk.type + chunk.data;
    bytes += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    return bytes + crc;
}

QByteArray PngOf(const std::vector<Chunk>& chunks) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk& chunk : chunks) bytes += ChunkBytes(chunk);
    return bytes;
}

// The zlib stream of the image data, all IDAT chunks joined.
QByteArray ImageData(const std::vector<Chunk>& chunks) {
    QByteArray data;
    for (const Chunk& chunk : chunks) {
        // PNG lets the image data be split over consecutive IDAT chunks; joined they form one zlib
        // stream.
        if (chunk.type == "IDAT") data += chunk.data;
    }
    return data;
}

// The output holds at most `size` bytes and is cut to the length that uncompress reports.
QByteArray Inflated(const QByteArray& stream, size_t size) {
    QByteArray data(qsizetype(size), '\0');
    uLongf length = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
               reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    data.resize(qsizetype(length));
    return data;
}

QByteArray Deflated(const QByteArray& data) {
    // compressBound is the most that compress can produce, so one call always fits.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray stream(qsizetype(length), '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &length,
             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
    stream.resize(qsizetype(length));
    return stream;
}

// `data` deflated into a stream that does not end, followed by a block of a type deflate
// does not have.
QByteArray DeflatedThenInvalidBlock(const QByteArray& data) {
    // Zeroed, so that zlib uses its default allocator.
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    QByteArray stream(qsizetype(deflateBound(&z, uLong(data.size())) + 16), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(stream.data());
    z.avail_out = uInt(stream.size());
    // A sync flush writes out all the input, ends byte-aligned, and neither ends the stream nor
    // appends the Adler-32 checksum.
    deflate(&z, Z_SYNC_FLUSH);
    stream.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return stream + '\x07';  // the last block, of type 3
}

// The chunks with the image data replaced by `stream` in one IDAT chunk.
std::vector<Chunk> WithImageData(std::vector<Chunk> chunks, const QByteArray& stream) {
    // The first IDAT of each run of consecutive IDAT chunks is replaced by `stream` and the rest
    // of the run dropped; every other chunk keeps its place.
    std::vector<Chunk> result;
    for (Chunk& chunk : chunks) {
        if (chunk.type != "IDAT") {
            result.push_back(std::move(chunk));
        } else if (result.empty() || result.back().type != "IDAT") {
            result.push_back({"IDAT", stream});
        }
    }
    return result;
}

std::vector<Chunk> Without(std::vector<Chunk> chunks, const char* type) {
    // Removes every chunk of `type`.
    std::erase_if(chunks, [&](const Chunk& c) { return c.type == type; });
    return chunks;
}

// Moves the first chunk of type `moved` in front of the first chunk of type `before`, which is
// looked up after the removal; with no such chunk it goes to the end.
std::vector<Chunk> MovedBefore(std::vector<Chunk> chunks, const char* moved, const char* before) {
    auto from =
        std::find_if(chunks.begin(), chunks.end(), [&](auto& c) { return c.type == moved; });
    const Chunk chunk = *from;
    chunks.erase(from);
    auto to = std::find_if(chunks.begin(), chunks.end(), [&](auto& c) { return c.type == before; });
    chunks.insert(to, chunk);
    return chunks;
}

QByteArray WithByteFlipped(QByteArray bytes, qsizetype at) {
    // XOR with 0x55 flips four bits, so the byte always changes.
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

// The offset of a chunk's CRC in the file.
qsizetype CrcOffset(const std::vector<Chunk>& chunks, const char* type) {
    // After the signature, each chunk takes 8 bytes of length and type before its data; the offset
    // of the first matching chunk's CRC is returned, -1 when no chunk has the type.
    qsizetype at = 8;
    for (const Chunk& chunk : chunks) {
        at += 8 + chunk.data.size();
        if (chunk.type == type) return at;
        at += 4;
    }
    return -1;
}

struct Damage {
    const char* name;
    Kind kind;
    std::function<QByteArray(const QByteArray& png)> damaged;
};

// At 8-bit RGB, 40 pixels make 120 bytes a row; the palette kind is 4-bit and the interlaced kind
// 16-bit grey, all 40 × 30.
const Kind kRgb{PNG_COLOR_TYPE_RGB, 8, false, false, 40, 30};
const Kind kPalette{PNG_COLOR_TYPE_PALETTE, 4, false, false, 40, 30};
const Kind kInterlaced{PNG_COLOR_TYPE_GRAY, 16, true, false, 40, 30};

// The image data of kRgb, inflated: 30 rows of a filter byte and 120 bytes.
constexpr size_t kRgbData = 30 * 121;

// Joins the IDAT data, changes the stream, and writes it back as one IDAT chunk, every chunk
// getting a fresh CRC.
QByteArray WithStream(const QByteArray& png, const std::function<QByteArray(QByteArray)>& change) {
    const std::vector<Chunk> chunks = ChunksOf(png);
    return PngOf(WithImageData(chunks, change(ImageData(chunks))));
}

// Inflates into kRgbData plus 1000 spare bytes, so data already longer than kRgb needs still fits,
// and deflates the changed data into a valid stream; only kRgb pictures fit the sizes.
QByteArray WithData(const QByteArray& png, const std::function<QByteArray(QByteArray)>& change) {
    return WithStream(png, [&](const QByteArray& stream) {
        return Deflated(change(Inflated(stream, kRgbData + 1000)));
    });
}

const Damage kDamages[] = {
    {"notPng", kRgb, [](const QByteArray& png) { return QByteArray(500, 'x') + png; }},
    {"asciiConversion", kRgb,
     [](const QByteArray& png) { return QByteArray(png).replace(4, 4, "\n\x1a\n\n"); }},
    {"tooShortForSignature", kRgb, [](const QByteArray& png) { return png.left(5); }},
    {"cutInImageData", kRgb, [](const QByteArray& png) { return png.left(png.size() - 40); }},
    {"cutBeforeEnd", kRgb, [](const QByteArray& png) { return png.left(png.size() - 12); }},
    {"headerCrc", kRgb, [](const QByteArray& png) { return WithByteFlipped(png, 29); }},
    {"paletteCrc", kPalette,
     [](const QByteArray& png) { return WithByteFlipped(png, CrcOffset(ChunksOf(png), "PLTE")); }},
    {"imageDataCrc", kRgb,
     [](const QByteArray& png) { return WithByteFlipped(png, CrcOffset(ChunksOf(png), "IDAT")); }},
    {"endCrc", kRgb, [](const QByteArray& png) { return WithByteFlipped(png, png.size() - 1); }},
    {"adler32", kRgb,
     [](const QByteArray& png) {
         // The last four bytes of a zlib stream are its Adler-32 checksum; this flips the last of
         // them.
         return WithStream(png, [](QByteArray s) { return WithByteFlipped(s, s.size() - 1); });
     }},
    {"adler32Interlaced", kInterlaced,
     [](const QByteArray& png) {
         // Flips the second-to-last byte, still within the checksum.
         return WithStream(png, [](QByteArray s) { return WithByteFlipped(s, s.size() - 2); });
     }},
    {"zlibHeaderCheck", kRgb,
     [](const QByteArray& png) {
         // The second header byte carries the check bits that make the two header bytes, read as a
         // 16-bit number, a multiple of 31.
         return WithStream(png, [](QByteArray s) { return WithByteFlipped(s, 1); });
     }},
    {"zlibMethod", kRgb,
     [](const QByteArray& png) {
         return WithStream(png, [](QByteArray s) { return s.replace(0, 2, "\x77\x09"); });
     }},
    {"zlibPresetDictionary", kRgb,
     [](const QByteArray& png) {
         return WithStream(png, [](QByteArray s) { return s.replace(0, 2, "\x78\x20"); });
     }},
    {"zlibWindow", kRgb,
     [](const QByteArray& png) {
         return WithStream(png, [](QByteArray s) { return s.replace(0, 2, "\x88\x1d"); });
     }},
    {"shortImageData", kRgb,
     [](const QByteArray& png) {
         // 50 bytes fewer than the 3630 the rows need, in a stream that is itself valid.
         return WithData(png, [](QByteArray d) { return d.left(d.size() - 50); });
     }},
    {"streamCutShort", kRgb,
     [](const QByteArray& png) {
         // The stream stops halfway, with neither its end nor its checksum.
         return WithStream(png, [](QByteArray s) { return s.left(s.size() / 2); });
     }},
    // zlib meets it while inflating the last row.
    {"invalidBlockAfterLastRow", kRgb,
     [](const QByteArray& png) {
         return WithStream(png, [](const QByteArray& s) {
             // The data cut to exactly what the rows need, then an unended stream with the invalid
             // block behind it.
             return DeflatedThenInvalidBlock(Inflated(s, kRgbData));
         });
     }},
    {"badFilter", kRgb,
     [](const QByteArray& png) {
         return WithData(png, [](QByteArray d) {
             // 121 × 7 is the filter byte of row 7; PNG defines filter types 0 to 4 only.
             d[121 * 7] = 5;
             return d;
         });
     }},
    {"imageDataBeforeHeader", kRgb,
     [](const QByteArray& png) { return PngOf(MovedBefore(ChunksOf(png), "IDAT", "IHDR")); }},
    {"endBeforeImageData", kRgb,
     [](const QByteArray& png) { return PngOf(MovedBefore(ChunksOf(png), "IEND", "IDAT")); }},
    {"paletteAfterImageData", kPalette,
     [](const QByteArray& png) { return PngOf(MovedBefore(ChunksOf(png), "PLTE", "IEND")); }},
    {"noPalette", kPalette,
     [](const QByteArray& png) { return PngOf(Without(ChunksOf(png), "PLTE")); }},
    {"secondHeader", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // A copy of IHDR right after the first.
         chunks.insert(chunks.begin() + 1, chunks.front());
         return PngOf(chunks);
     }},
    {"secondPalette", kPalette,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // The chunk that follows IHDR is written twice in a row.
         chunks.insert(chunks.begin() + 1, chunks[1]);
         return PngOf(chunks);
     }},
    {"noImageData", kRgb,
     [](const QByteArray& png) { return PngOf(Without(ChunksOf(png), "IDAT")); }},
    {"depthInvalid", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // The IHDR data holds width and height in 4 bytes each, so byte 8 is the bit depth; 3 is
         // no depth PNG allows.
         chunks[0].data[8] = 3;
         return PngOf(chunks);
     }},
    {"widthZero", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // The width's 4 bytes set to zero.
         chunks[0].data.replace(0, 4, QByteArray(4, '\0'));
         return PngOf(chunks);
     }},
    {"headerTooLong", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // IHDR's data grows to 14 bytes, one more than PNG allows.
         chunks[0].data += 'x';
         return PngOf(chunks);
     }},
    {"unknownCriticalChunk", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // An upper-case first letter marks a chunk critical, and a decoder must refuse a critical
         // chunk it does not know.
         chunks.insert(chunks.begin() + 1, Chunk{"QXWK", "data"});
         return PngOf(chunks);
     }},
    {"chunkTypeNotLetters", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // Chunk types may hold letters only.
         chunks.insert(chunks.begin() + 1, Chunk{"tE1t", "data"});
         return PngOf(chunks);
     }},
    {"chunkLengthOutOfRange", kRgb,
     [](const QByteArray& png) { return QByteArray(png).replace(33, 4, "\xff\xff\xff\xf0"); }},
    {"chunkLongerThanTheFile", kRgb,
     [](const QByteArray& png) {
         // Offset 33 is the length field of the chunk after IHDR: 8 bytes of signature plus the 25
         // bytes of the IHDR chunk.
         return QByteArray(png).replace(33, 4, QByteArray("\x00\x10\x00\x00", 4));
     }},
};

// The last warning logged, where the decoder's report goes.
QString lastWarning;

// Only warnings are kept, each replacing the one before.
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) lastWarning = message;
}

// Each damage is refused, once the rows and the rest of the file are read, with the
// error of a damaged PNG, and libpng's own words in the log.
TEST_F(PngRowsTest, DamagedFilesFailWithLibpngsReport) {
    // The handler collects warnings for the whole loop and the previous one is put back after it.
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const QByteArray png = damage.damaged(WritePng(damage.kind));
        // A damage libpng reads would test nothing, so the case stops there.
        const std::string expected = LibpngError(png);
        ASSERT_NE(expected, "") << "libpng reads it";
        const QString path = Write(QString(damage.name) + ".png", png);
        try {
            // Every row is asked for and then the rest of the file read, since some damage lies
            // after the image data or at the end.
            PngRows rows(path);
            for (int y = 0; y < rows.Size().height(); ++y) rows.Row(y);
            rows.ReadToEnd();
            ADD_FAILURE() << "no error; libpng says " << expected;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), QString("Die Bilddatei \"%1\" konnte nicht gelesen werden: "
                                            "der Inhalt ist beschädigt oder kein PNG-Bild.")
                                        .arg(path)
                                        .toStdString());
            // The log line is the path, a colon and libpng's own message.
            EXPECT_EQ(lastWarning.toStdString(), path.toStdString() + ": " + expected);
        }
    }
    qInstallMessageHandler(previous);
}

// A PNG whose chunk of `type` holds `data` instead.
QByteArray WithChunkData(const QByteArray& png, const char* type, const QByteArray& data) {
    // Every chunk of the type gets the data; PngOf writes fresh CRCs.
    std::vector<Chunk> chunks = ChunksOf(png);
    for (Chunk& chunk : chunks) {
        if (chunk.type == type) chunk.data = data;
    }
    return PngOf(chunks);
}

// A file that libpng reads, maybe with a warning, and what the reader then logs after the
// file's name ("" for nothing).
struct Readable {
    const char* name;
    Kind kind;
    std::function<QByteArray(const QByteArray& png)> changed;
    const char* warning;
};

QByteArray WithTooMuchData(const QByteArray& png) {
    // 121 zero bytes are one more row of filter byte 0 and zero samples than the picture has.
    return WithData(png, [](QByteArray d) { return d + QByteArray(121, '\0'); });
}

const Readable kReadables[] = {
    // 1 bit a pixel uses two entries of sixteen.
    {"paletteLongerThanTheDepth",
     {PNG_COLOR_TYPE_PALETTE, 1, false, false, 40, 30},
     [](const QByteArray& png) {
         QByteArray palette;
         // Sixteen grey entries, the first then given a green of 0xff so that entry 0 differs from
         // a plain grey.
         for (int i = 0; i < 16; ++i) palette += QByteArray(3, char(i * 16 + 8));
         palette[1] = '\xff';
         return WithChunkData(png, "PLTE", palette);
     },
     ""},
    // 0x0100 at 1 bit is 0 once masked.
    {"greyTransparencyBeyondTheDepth",
     {PNG_COLOR_TYPE_GRAY, 1, false, true, 40, 30},
     [](const QByteArray& png) { return WithChunkData(png, "tRNS", QByteArray("\x01\x00", 2)); },
     ""},
    // libpng passes over a tRNS whose CRC fails, and takes the next one.
    {"transparencyAfterOneWithBadCrc",
     {PNG_COLOR_TYPE_GRAY, 8, false, true, 40, 30},
     [](const QByteArray& png) {
         // A second tRNS is put in front of the first, and CrcOffset finds the new one first, so
         // its CRC is the one flipped and the original tRNS follows it intact.
         std::vector<Chunk> chunks = ChunksOf(png);
         const auto transparency =
             std::find_if(chunks.begin(), chunks.end(), [](auto& c) { return c.type == "tRNS"; });
         chunks.insert(transparency, Chunk{"tRNS", QByteArray(2, '\x40')});
         return WithByteFlipped(PngOf(chunks), CrcOffset(chunks, "tRNS"));
     },
     ""},
    {"ancillaryChunkBeyondTheLimit", kRgb,
     [](const QByteArray& png) {
         std::vector<Chunk> chunks = ChunksOf(png);
         // Large enough that libpng drops the chunk with the warning named below while the picture
         // still reads.
         chunks.insert(chunks.begin() + 1, Chunk{"tEXt", QByteArray(8000001, 'x')});
         return PngOf(chunks);
     },
     "tEXt: chunk data is too large"},
    {"extraCompressedData", kRgb,
     [](const QByteArray& png) { return WithStream(png, [](QByteArray s) { return s + "junk"; }); },
     "IDAT: Extra compressed data"},
    {"tooMuchImageData", kRgb, WithTooMuchData, "IDAT: Too much image data"},
    // zlib stops at the first byte beyond the last row; the damaged end comes after it.
    {"adler32AfterTooMuchData", kRgb,
     [](const QByteArray& png) {
         // The stream with the extra row is deflated anew, and the last byte of its checksum
         // flipped.
         return WithStream(WithTooMuchData(png),
                           [](QByteArray s) { return WithByteFlipped(s, s.size() - 1); });
     },
     "IDAT: incorrect data check"},
    {"invalidBlockAfterTooMuchData", kRgb,
     [](const QByteArray& png) {
         return WithStream(png, [](const QByteArray& s) {
             // The data the rows need plus one more row, in an unended stream followed by the
             // invalid block.
             return DeflatedThenInvalidBlock(Inflated(s, kRgbData) + QByteArray(121, '\0'));
         });
     },
     "IDAT: invalid block type"},
    {"adler32AfterTooMuchDataInterlaced", kInterlaced,
     [](const QByteArray& png) {
         return WithStream(png, [](const QByteArray& stream) {
             // 100000 bytes exceed the interlaced picture's data, so it inflates whole; 2000 bytes
             // of 0x01 go after it before deflating, and the last byte of the checksum is flipped.
             const QByteArray data = Inflated(stream, 100000) + QByteArray(2000, '\x01');
             QByteArray s = Deflated(data);
             return WithByteFlipped(s, s.size() - 1);
         });
     },
     "IDAT: incorrect data check"},
};

// Each is read with libpng's pixels, transparency and all, without an error; a warning
// libpng gives goes to the log.
TEST_F(PngRowsTest, FilesLibpngReadsGiveLibpngsPixels) {
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    for (const Readable& readable : kReadables) {
        SCOPED_TRACE(readable.name);
        const QByteArray png = readable.changed(WritePng(readable.kind));
        ASSERT_EQ(LibpngError(png), "");
        const QString path = Write(QString(readable.name) + ".png", png);
        // libpng's expanded pixels laid over the backdrop are the expected picture.
        const QImage whole = OverBackdrop(LibpngExpanded(path), kBackdrop);
        ASSERT_FALSE(whole.isNull());
        // Cleared for each file, so a warning from an earlier file is not taken for this one's.
        lastWarning.clear();
        try {
            std::unique_ptr<PictureRows> rows = std::make_unique<PngRows>(path);
            if (rows->HasAlpha()) {
                rows = std::make_unique<RowsOverBackdrop>(std::move(rows), kBackdrop);
            }
            for (int y = 0; y < whole.height(); ++y) {
                ASSERT_EQ(std::memcmp(rows->Row(y), whole.constScanLine(y),
                                      size_t(whole.width()) * sizeof(QRgb)),
                          0)
                    << "row " << y;
            }
            rows->ReadToEnd();
        } catch (const std::runtime_error& error) {
            // A thrown error fails the case and shows the log line with it.
            ADD_FAILURE() << error.what() << "; " << lastWarning.toStdString();
        }
        // An empty warning in the table means the log must stay empty.
        const QString warning = *readable.warning ? path + ": " + readable.warning : "";
        EXPECT_EQ(lastWarning.toStdString(), warning.toStdString());
    }
    qInstallMessageHandler(previous);
}

// Damage that libpng passes over (an ancillary chunk's CRC, tRNS in the wrong place) does
// not stop the picture; a missing file fails naming it.
TEST_F(PngRowsTest, AncillaryDamageIsPassedOverAsByLibpng) {
    Kind kind = kPalette;
    kind.transparency = true;
    const QByteArray png = WritePng(kind);
    const std::vector<Chunk> chunks = ChunksOf(png);
    // A flipped tRNS CRC, and tRNS placed before PLTE, which PNG requires it to follow.
    const QByteArray damaged[] = {
        WithByteFlipped(png, CrcOffset(chunks, "tRNS")),
        PngOf(MovedBefore(chunks, "tRNS", "PLTE")),
    };
    // The reference is the same picture without tRNS, so both damaged files must read as if they
    // had no transparency.
    const QString intact = Write("intact.png", PngOf(Without(chunks, "tRNS")));
    for (const QByteArray& bytes : damaged) {
        // A fresh reader of the intact file for each damaged one.
        PngRows expected(intact);
        PngRows rows(Write("damaged.png", bytes));
        EXPECT_FALSE(rows.HasAlpha());
        // kPalette is 40 × 30: 30 rows of 40 pixels.
        for (int y = 0; y < 30; ++y) {
            ASSERT_EQ(std::memcmp(rows.Row(y), expected.Row(y), 40 * sizeof(QRgb)), 0) << y;
        }
        EXPECT_NO_THROW(rows.ReadToEnd());
    }
    // A file that does not exist throws a runtime_error from the constructor.
    EXPECT_THROW(PngRows{temp.path() + "/missing.png"}, std::runtime_error);
}

}  // namespace
