// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "wallpaper/PngStream.h"

// Bytes a row buffer has after the row, which unfiltering may read and write back.
constexpr std::size_t kRowPadding = 8;

// Undoes a row's filter in place against the row above it (zeros above the first row);
// `distance` is the bytes of a pixel, at least 1. Both rows are followed by kRowPadding
// bytes. False for a filter PNG does not have.
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t size,
              int distance);

// Turns the unfiltered rows of one kind of PNG into libpng's pixels as 0xAARRGGBB (not
// premultiplied): grey levels spread over 0..255, a tRNS sample value (masked to the bit
// depth, as libpng masks it) transparent. Where they differ from libpng's, they are those
// Qt's reader gives once QImage converts its picture to 32 bits: indices beyond the
// palette as Qt fills them, 16-bit samples narrowed by Qt's own conversion, and the colour
// of a pixel of alpha 0, which shows nothing, as Qt leaves it.
class PngPixels {
  public:
    explicit PngPixels(const PngHeader& header);

    // Whether any pixel may be transparent.
    bool HasAlpha() const { return hasAlpha_; }
    // The bytes between filters: a pixel, or 1 for pixels smaller than a byte.
    int FilterDistance() const;
    // The first `count` pixels of an unfiltered row followed by kRowPadding bytes.
    void Convert(const std::uint8_t* row, int count, QRgb* target);

  private:
    enum class Kind { Table, GreyAlpha8, Rgb8, Rgba8, Wide };

    void FillTable(const PngHeader& header);
    void ConvertWide(const std::uint8_t* row, int count, QRgb* target);

    Kind kind_;
    int depth_;
    int channels_;
    bool hasAlpha_ = false;
    std::optional<std::array<std::uint16_t, 3>> transparent_;
    std::array<QRgb, 256> table_{};
    // 16 bits a channel: a row in the format Qt's reader decodes into, converted by Qt.
    QImage::Format wideFormat_ = QImage::Format_Invalid;
    std::vector<std::uint64_t> wide_;
};
