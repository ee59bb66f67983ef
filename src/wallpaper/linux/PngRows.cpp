// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PngRows.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "wallpaper/PngPixels.h"
#include "wallpaper/PngStream.h"

namespace {

// Adam7's last pass fills the odd rows whole; the passes before it, which come first in
// the file, fill the even rows.
constexpr int kEarlyPasses = 6;
constexpr const Adam7Pass& kLastPass = kAdam7[kEarlyPasses];

// Rows of one size kept as they arrive, in blocks taken one at a time, so that memory
// follows the rows read rather than the rows a header claims.
class RowStore {
  public:
    RowStore(std::size_t rowBytes, int rows)
        : rowBytes_(rowBytes), rowsPerBlock_(RowsPerBlock(rowBytes)), rows_(rows) {}

    std::uint8_t* Append() {
        const int inBlock = count_ % rowsPerBlock_;
        if (inBlock == 0) {
            const int rows = std::min(rowsPerBlock_, rows_ - count_);
            blocks_.push_back(
                std::make_unique_for_overwrite<std::uint8_t[]>(size_t(rows) * rowBytes_));
        }
        ++count_;
        return blocks_.back().get() + size_t(inBlock) * rowBytes_;
    }

    const std::uint8_t* Row(int index) const {
        return blocks_[size_t(index / rowsPerBlock_)].get() +
               size_t(index % rowsPerBlock_) * rowBytes_;
    }

  private:
    static constexpr std::size_t kBlockBytes = 1 << 20;

    // Whole rows to a block; a row wider than a block takes one of its own.
    static int RowsPerBlock(std::size_t rowBytes) {
        return int(std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(1, rowBytes)));
    }

    std::size_t rowBytes_;
    int rowsPerBlock_;
    int rows_;
    int count_ = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

// A pass row is kept as its unfiltered bytes, or as 32-bit pixels where those are smaller
// (16 bits a sample and more than two samples a pixel).
bool KeepsPixels(const PngHeader& header) {
    return header.Channels() * header.depth > 32;
}

std::size_t StoredRowBytes(const PngHeader& header, int width) {
    return KeepsPixels(header) ? size_t(width) * sizeof(QRgb) : header.RowBytes(width);
}

// What the reader takes besides the file's buffer: two rows of image data and two of
// pixels (16-bit samples need a third, wider one), and for an interlaced picture the
// passes before the last one.
qint64 DecoderBytes(const PngHeader& header) {
    qint64 bytes = 2 * qint64(header.RowBytes(header.width) + 1 + kRowPadding) +
                   qint64(header.width) * qint64(2 * sizeof(QRgb) + 8);
    if (!header.interlaced) return bytes;
    for (int pass = 0; pass < kEarlyPasses; ++pass) {
        const int width = header.PassWidth(kAdam7[pass]);
        if (width == 0) continue;
        bytes += qint64(header.PassHeight(kAdam7[pass])) * qint64(StoredRowBytes(header, width));
    }
    return bytes;
}

const PngHeader& CheckedHeader(const QString& fileName, const PngStream& stream) {
    CheckDecoderMemory(fileName, DecoderBytes(stream.Header()));
    return stream.Header();
}

}  // namespace

struct PngRows::State {
    explicit State(const QString& fileName)
        : stream(fileName),
          header(CheckedHeader(fileName, stream)),
          pixels(header),
          filtered(header.RowBytes(header.width) + 1 + kRowPadding),
          above(filtered.size()),
          row(size_t(header.width)),
          passRow(header.interlaced ? size_t(header.width) : 0) {}

    PngStream stream;
    const PngHeader& header;
    PngPixels pixels;
    // The row being read and the one above it, each with its filter byte first and
    // padding after it.
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> above;
    std::vector<QRgb> row;
    int nextRow = 0;
    // An interlaced picture: its early passes, the pixels of one of their rows, and the
    // rows of the last pass read.
    std::vector<RowStore> earlyPasses;
    std::vector<QRgb> passRow;
    int lastPassRows = 0;

    // The next row of `width` pixels of the image data, unfiltered into `above`.
    void ReadRow(int width) {
        const std::size_t size = header.RowBytes(width);
        stream.Inflate(filtered.data(), size + 1);
        if (!Unfilter(filtered[0], filtered.data() + 1, above.data() + 1, size,
                      pixels.FilterDistance())) {
            stream.Fail("bad adaptive filter value");
        }
        std::swap(filtered, above);
    }

    void ReadPlainRow() {
        ReadRow(header.width);
        pixels.Convert(above.data() + 1, header.width, row.data());
        ++nextRow;
    }

    void ReadEarlyPasses() {
        const bool keepsPixels = KeepsPixels(header);
        for (int pass = 0; pass < kEarlyPasses; ++pass) {
            const int width = header.PassWidth(kAdam7[pass]);
            const int height = header.PassHeight(kAdam7[pass]);
            RowStore& store = earlyPasses.emplace_back(StoredRowBytes(header, width), height);
            if (width == 0) continue;
            std::fill(above.begin(), above.end(), 0);
            for (int y = 0; y < height; ++y) {
                ReadRow(width);
                std::uint8_t* target = store.Append();
                if (keepsPixels) {
                    pixels.Convert(above.data() + 1, width, reinterpret_cast<QRgb*>(target));
                } else {
                    std::memcpy(target, above.data() + 1, header.RowBytes(width));
                }
            }
        }
        std::fill(above.begin(), above.end(), 0);
    }

    // An even row from the early passes' rows that cross it.
    void GatherEvenRow(int y) {
        for (int pass = 0; pass < kEarlyPasses; ++pass) {
            const Adam7Pass& p = kAdam7[pass];
            const int width = header.PassWidth(p);
            if (width == 0 || y < p.top || (y - p.top) % p.down != 0) continue;
            const std::uint8_t* stored = earlyPasses[size_t(pass)].Row((y - p.top) / p.down);
            const QRgb* source = reinterpret_cast<const QRgb*>(stored);
            if (!KeepsPixels(header)) {
                // Converting reads the padding after a row: `filtered` is free between rows.
                std::memcpy(filtered.data(), stored, header.RowBytes(width));
                pixels.Convert(filtered.data(), width, passRow.data());
                source = passRow.data();
            }
            for (int i = 0; i < width; ++i) row[size_t(p.left + i * p.across)] = source[i];
        }
    }

    void ReadLastPassUpTo(int rows) {
        while (lastPassRows < rows) {
            ReadRow(header.width);
            ++lastPassRows;
        }
    }

    const QRgb* InterlacedRow(int y) {
        if (earlyPasses.empty()) ReadEarlyPasses();
        if (y % 2 == 0) {
            GatherEvenRow(y);
        } else if ((y - kLastPass.top) / kLastPass.down >= lastPassRows) {
            ReadLastPassUpTo((y - kLastPass.top) / kLastPass.down + 1);
            pixels.Convert(above.data() + 1, header.width, row.data());
        }
        return row.data();
    }
};

PngRows::PngRows(const QString& fileName) : state_(std::make_unique<State>(fileName)) {}

PngRows::~PngRows() = default;

QSize PngRows::Size() const {
    return QSize(state_->header.width, state_->header.height);
}

bool PngRows::HasAlpha() const {
    return state_->pixels.HasAlpha();
}

const QRgb* PngRows::Row(int row) {
    State& s = *state_;
    if (s.header.interlaced) return s.InterlacedRow(row);
    // Rows before the one asked for are read all the same: each is filtered against the
    // row above it.
    while (s.nextRow <= row) s.ReadPlainRow();
    return s.row.data();
}

void PngRows::ReadToEnd() {
    State& s = *state_;
    if (s.header.interlaced) {
        if (s.earlyPasses.empty()) s.ReadEarlyPasses();
        s.ReadLastPassUpTo(s.header.PassHeight(kLastPass));
    } else {
        while (s.nextRow < s.header.height) s.ReadPlainRow();
    }
    s.stream.Finish();
}
