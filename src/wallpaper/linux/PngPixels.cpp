// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PngPixels.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes of one pixel side by side, read and written with the bytes that follow it
// (rows have kRowPadding bytes after them); the compiler's vector extensions make one code
// for SSE2 and NEON alike.
using Lanes = std::int16_t __attribute__((vector_size(16)));
using PixelBytes = std::uint8_t __attribute__((vector_size(8)));

Lanes LoadPixel(const std::uint8_t* bytes) {
    PixelBytes pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return __builtin_convertvector(pixel, Lanes);
}

void StorePixel(std::uint8_t* bytes, Lanes lanes) {
    const PixelBytes pixel = __builtin_convertvector(lanes, PixelBytes);
    std::memcpy(bytes, &pixel, sizeof pixel);
}

Lanes Abs(Lanes lanes) {
    return lanes < 0 ? -lanes : lanes;
}

Lanes Min(Lanes x, Lanes y) {
    return x < y ? x : y;
}

// Paeth's predictor for every byte of a pixel at once, without branches.
Lanes PaethPredictor(Lanes left, Lanes up, Lanes aboveLeft) {
    const Lanes towardsUp = up - aboveLeft;
    const Lanes towardsLeft = left - aboveLeft;
    const Lanes fromLeft = Abs(towardsUp);
    const Lanes fromUp = Abs(towardsLeft);
    const Lanes fromAboveLeft = Abs(towardsUp + towardsLeft);
    const Lanes nearest = Min(fromAboveLeft, Min(fromLeft, fromUp));
    return nearest == fromLeft ? left : (nearest == fromUp ? up : aboveLeft);
}

// Each pixel depends on the one before it, so the bytes of one pixel are what can go
// side by side. The bytes after the pixel are written back as they were.
template <int Distance>
void UnfilterPaeth(std::uint8_t* row, const std::uint8_t* above, std::size_t size) {
    constexpr Lanes kPixel = {0 < Distance, 1 < Distance, 2 < Distance, 3 < Distance,
                              4 < Distance, 5 < Distance, 6 < Distance, 7 < Distance};
    const Lanes inPixel = kPixel != 0;
    Lanes left = {}, aboveLeft = {};
    for (std::size_t i = 0; i < size; i += Distance) {
        const Lanes up = LoadPixel(above + i);
        const Lanes predicted = PaethPredictor(left, up, aboveLeft) & inPixel;
        left = (LoadPixel(row + i) + predicted) & 0xff;
        StorePixel(row + i, left);
        aboveLeft = up;
    }
}

void UnfilterPaeth(std::uint8_t* row, const std::uint8_t* above, std::size_t size, int distance) {
    switch (distance) {
        case 1:
            return UnfilterPaeth<1>(row, above, size);
        case 2:
            return UnfilterPaeth<2>(row, above, size);
        case 3:
            return UnfilterPaeth<3>(row, above, size);
        case 4:
            return UnfilterPaeth<4>(row, above, size);
        case 6:
            return UnfilterPaeth<6>(row, above, size);
        default:
            return UnfilterPaeth<8>(row, above, size);
    }
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::uint16_t Sample16(const std::uint8_t* bytes) {
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

// Sample `x` of a row packed at `depth` bits (1, 2, 4 or 8), first in the high bits.
int PackedSample(const std::uint8_t* row, int x, int depth) {
    if (depth == 8) return row[x];
    const int bit = x * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
}

}  // namespace

bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t size,
              int distance) {
    // Sub and average are quick a byte at a time; Paeth's many steps are worth doing for
    // a whole pixel at once.
    const std::size_t d = std::size_t(distance);
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (std::size_t i = d; i < size; ++i) row[i] = std::uint8_t(row[i] + row[i - d]);
            return true;
        case 2:
            for (std::size_t i = 0; i < size; ++i) row[i] = std::uint8_t(row[i] + above[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < d && i < size; ++i) {
                row[i] = std::uint8_t(row[i] + (above[i] >> 1));
            }
            for (std::size_t i = d; i < size; ++i) {
                row[i] = std::uint8_t(row[i] + ((row[i - d] + above[i]) >> 1));
            }
            return true;
        case 4:
            UnfilterPaeth(row, above, size, distance);
            return true;
        default:
            return false;
    }
}

PngPixels::PngPixels(const PngHeader& header)
    : depth_(header.depth), channels_(header.Channels()), transparent_(header.transparentSample) {
    const bool alphaChannel =
        header.colourType == PngHeader::GreyAlpha || header.colourType == PngHeader::Rgba;
    if (header.depth == 16) {
        kind_ = Kind::Wide;
        hasAlpha_ = alphaChannel || transparent_.has_value();
        wideFormat_ = hasAlpha_                              ? QImage::Format_RGBA64
                      : header.colourType == PngHeader::Grey ? QImage::Format_Grayscale16
                                                             : QImage::Format_RGBX64;
        wide_.resize(size_t(header.width));
    } else if (header.colourType == PngHeader::Grey || header.colourType == PngHeader::Palette) {
        kind_ = Kind::Table;
        FillTable(header);
    } else {
        kind_ = header.colourType == PngHeader::GreyAlpha ? Kind::GreyAlpha8
                : header.colourType == PngHeader::Rgba    ? Kind::Rgba8
                                                          : Kind::Rgb8;
        hasAlpha_ = alphaChannel || transparent_.has_value();
    }
}

// Qt gives a grey picture of up to 8 bits and a palette picture a colour table. Indices
// beyond a palette Qt sets to 0; a 1-bit palette of one entry keeps the white that QImage
// puts second in every 1-bit table.
void PngPixels::FillTable(const PngHeader& header) {
    const int entries = 1 << header.depth;
    if (header.colourType == PngHeader::Grey) {
        for (int i = 0; i < entries; ++i) {
            const int level = i * 255 / (entries - 1);
            table_[size_t(i)] = qRgb(level, level, level);
        }
        if (transparent_) table_[(*transparent_)[0] & (entries - 1)] = 0;
    } else {
        for (int i = 0; i < header.paletteSize; ++i) {
            const auto& rgb = header.palette[size_t(i)];
            const int alpha = i < header.alphaCount ? header.alpha[size_t(i)] : 255;
            table_[size_t(i)] = qRgba(rgb[0], rgb[1], rgb[2], alpha);
        }
        const QRgb missing = header.depth == 1 ? qRgb(255, 255, 255) : table_[0];
        std::fill(table_.begin() + header.paletteSize, table_.begin() + entries, missing);
    }
    hasAlpha_ = std::any_of(table_.begin(), table_.begin() + entries,
                            [](QRgb c) { return qAlpha(c) != 255; });
}

int PngPixels::FilterDistance() const {
    return std::max(1, depth_ * channels_ / 8);
}

void PngPixels::Convert(const std::uint8_t* row, int count, QRgb* target) {
    switch (kind_) {
        case Kind::Table:
            for (int x = 0; x < count; ++x) target[x] = table_[PackedSample(row, x, depth_)];
            return;
        case Kind::GreyAlpha8:
            for (int x = 0; x < count; ++x) {
                const int level = row[2 * x];
                target[x] = qRgba(level, level, level, row[2 * x + 1]);
            }
            return;
        case Kind::Rgba8:
            for (int x = 0; x < count; ++x) {
                const std::uint32_t rgba = LittleEndian32(row + 4 * x);
                target[x] = (rgba & 0xff00ff00) | (rgba & 0xff) << 16 | (rgba >> 16 & 0xff);
            }
            return;
        case Kind::Rgb8:
            // Four bytes read for three: the fourth, of the next pixel or the padding,
            // falls off the end.
            for (int x = 0; x < count; ++x) {
                target[x] = 0xff000000 | __builtin_bswap32(LittleEndian32(row + 3 * x)) >> 8;
            }
            if (transparent_) {
                const auto& t = *transparent_;
                const QRgb clear = qRgb(t[0] & 0xff, t[1] & 0xff, t[2] & 0xff);
                for (int x = 0; x < count; ++x) {
                    if (target[x] == clear) target[x] = 0;
                }
            }
            return;
        case Kind::Wide:
            ConvertWide(row, count, target);
            return;
    }
}

void PngPixels::ConvertWide(const std::uint8_t* row, int count, QRgb* target) {
    const int channels = channels_;
    const bool colour = channels >= 3;
    const bool alphaChannel = channels == 2 || channels == 4;
    auto* grey = reinterpret_cast<std::uint16_t*>(wide_.data());
    auto* rgba = reinterpret_cast<QRgba64*>(wide_.data());
    for (int x = 0; x < count; ++x) {
        const std::uint8_t* p = row + 2 * channels * x;
        const std::uint16_t r = Sample16(p);
        const std::uint16_t g = colour ? Sample16(p + 2) : r;
        const std::uint16_t b = colour ? Sample16(p + 4) : r;
        if (wideFormat_ == QImage::Format_Grayscale16) {
            grey[x] = r;
            continue;
        }
        std::uint16_t a = alphaChannel ? Sample16(p + 2 * (channels - 1)) : 0xffff;
        if (transparent_ && r == (*transparent_)[0] && g == (*transparent_)[1] &&
            b == (*transparent_)[2]) {
            a = 0;
        }
        rgba[x] = QRgba64::fromRgba64(r, g, b, a);
    }
    const QImage wide(reinterpret_cast<const uchar*>(wide_.data()), count, 1, wideFormat_);
    const QImage narrow =
        wide.convertToFormat(hasAlpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::memcpy(target, narrow.constBits(), size_t(count) * sizeof(QRgb));
}
