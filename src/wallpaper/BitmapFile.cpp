// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/BitmapFile.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderBytes = 14 + 40;  // file header, information header
constexpr qint64 kBlockBytes = 256 * 1024;

template <typename T>
void Put(char*& at, T value) {
    qToLittleEndian(value, at);
    at += sizeof(T);
}

void WriteHeader(const QImage& bitmap, qint64 imageBytes, char* at) {
    *at++ = 'B';
    *at++ = 'M';
    Put<quint32>(at, quint32(kHeaderBytes + imageBytes));
    Put<quint32>(at, 0);
    Put<quint32>(at, kHeaderBytes);
    Put<quint32>(at, 40);
    Put<qint32>(at, bitmap.width());
    Put<qint32>(at, bitmap.height());  // positive: rows run from the bottom up
    Put<quint16>(at, 1);
    Put<quint16>(at, 24);
    Put<quint32>(at, 0);  // no compression
    Put<quint32>(at, quint32(imageBytes));
    Put<qint32>(at, bitmap.dotsPerMeterX());
    Put<qint32>(at, bitmap.dotsPerMeterY());
    Put<quint32>(at, 0);
    Put<quint32>(at, 0);
}

// Blue, green, red, then zeros up to a multiple of four bytes. A pixel's low three bytes
// are blue, green and red, so four pixels pack into three words: fewer stores than
// writing each byte.
void WriteRow(const QRgb* pixels, int width, qint64 rowBytes, char* at) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const quint32 p0 = pixels[x], p1 = pixels[x + 1], p2 = pixels[x + 2], p3 = pixels[x + 3];
        Put<quint32>(at, (p0 & 0xFFFFFF) | (p1 << 24));
        Put<quint32>(at, ((p1 >> 8) & 0xFFFF) | (p2 << 16));
        Put<quint32>(at, ((p2 >> 16) & 0xFF) | (p3 << 8));
    }
    for (; x < width; ++x) {
        *at++ = char(qBlue(pixels[x]));
        *at++ = char(qGreen(pixels[x]));
        *at++ = char(qRed(pixels[x]));
    }
    std::memset(at, 0, size_t(rowBytes - 3 * qint64(width)));
}

}  // namespace

bool WriteBitmapFile(const QImage& bitmap, QIODevice& device) {
    const int width = bitmap.width();
    const qint64 rowBytes = (3 * qint64(width) + 3) & ~qint64(3);
    const qint64 imageBytes = rowBytes * bitmap.height();
    char header[kHeaderBytes];
    WriteHeader(bitmap, imageBytes, header);
    if (device.write(header, kHeaderBytes) != kHeaderBytes) return false;

    const int rowsPerBlock = int(std::max<qint64>(1, kBlockBytes / std::max<qint64>(rowBytes, 1)));
    std::vector<char> block(size_t(rowsPerBlock * rowBytes));
    const QRgb* previous = nullptr;
    const char* previousPacked = nullptr;
    int y = bitmap.height() - 1;
    while (y >= 0) {
        int rows = 0;
        for (; rows < rowsPerBlock && y >= 0; ++rows, --y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
            char* at = block.data() + rows * rowBytes;
            // Enlarged pictures and bands of colour repeat rows: comparing is cheaper than
            // packing again. The previous packed row survives a block's write, as the
            // next block starts at its other end (or on it, with one row per block).
            if (previous && std::memcmp(pixels, previous, size_t(width) * sizeof(QRgb)) == 0) {
                if (at != previousPacked) std::memcpy(at, previousPacked, size_t(rowBytes));
            } else {
                WriteRow(pixels, width, rowBytes, at);
            }
            previous = pixels;
            previousPacked = at;
        }
        if (device.write(block.data(), rows * rowBytes) != rows * rowBytes) return false;
    }
    return true;
}
