// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PngRows.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "wallpaper/PngPixels.h"
#include "wallpaper/PngStream.h"

namespace {

// Where an Adam7 pass starts and how far apart its pixels are.
struct Pass {
    int left, top, across, down;
};
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

int PassLength(int length, int start, int step) {
    return length > start ? (length - start + step - 1) / step : 0;
}

}  // namespace

struct PngRows::State {
    explicit State(const QString& fileName)
        : stream(fileName),
          header(stream.Header()),
          pixels(header),
          filtered(pixels.RowBytes(header.width) + 1 + kRowPadding),
          above(filtered.size()),
          row(size_t(header.width)) {}

    PngStream stream;
    const PngHeader& header;
    PngPixels pixels;
    // The row being read and the one above it, each with its filter byte first and
    // padding after it.
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> above;
    std::vector<QRgb> row;
    std::vector<QRgb> whole;  // an interlaced picture
    int nextRow = 0;

    // The next row of `width` pixels of the image data, unfiltered into `above`.
    void ReadRow(int width) {
        const std::size_t size = pixels.RowBytes(width);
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

    void ReadPasses() {
        whole.resize(size_t(header.width) * size_t(header.height));
        for (const Pass& pass : kAdam7) {
            const int width = PassLength(header.width, pass.left, pass.across);
            const int height = PassLength(header.height, pass.top, pass.down);
            if (width == 0 || height == 0) continue;
            std::fill(above.begin(), above.end(), 0);
            for (int y = pass.top; y < header.height; y += pass.down) {
                ReadRow(width);
                pixels.Convert(above.data() + 1, width, row.data());
                QRgb* target = whole.data() + size_t(y) * size_t(header.width);
                for (int i = 0; i < width; ++i)
                    target[pass.left + i * pass.across] = row[size_t(i)];
            }
        }
        nextRow = header.height;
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
    if (s.header.interlaced) {
        if (s.whole.empty()) s.ReadPasses();
        return s.whole.data() + size_t(row) * size_t(s.header.width);
    }
    // Rows before the one asked for are read all the same: each is filtered against the
    // row above it.
    while (s.nextRow <= row) s.ReadPlainRow();
    return s.row.data();
}

void PngRows::ReadToEnd() {
    State& s = *state_;
    if (s.header.interlaced && s.whole.empty()) s.ReadPasses();
    while (s.nextRow < s.header.height) s.ReadPlainRow();
    s.stream.Finish();
}
