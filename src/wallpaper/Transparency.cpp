// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/Transparency.h"

#include <QByteArray>
#include <QIODevice>
#include <utility>

namespace {

constexpr qint64 kGifHeaderSize = 13;  // signature, version and logical screen descriptor

// Both channels weighted by the alpha, rounded to the nearest value.
int Blend(int colour, int backdrop, int alpha) {
    return (colour * alpha + backdrop * (255 - alpha) + 127) / 255;
}

// Pixels 0xAARRGGBB, not premultiplied, to opaque ones; target may be source.
void LayOverBackdrop(const QRgb* source, QRgb* target, int count, QRgb backdrop) {
    for (int x = 0; x < count; ++x) {
        const QRgb pixel = source[x];
        const int alpha = qAlpha(pixel);
        target[x] = alpha == 255 ? pixel
                                 : qRgb(Blend(qRed(pixel), qRed(backdrop), alpha),
                                        Blend(qGreen(pixel), qGreen(backdrop), alpha),
                                        Blend(qBlue(pixel), qBlue(backdrop), alpha));
    }
}

}  // namespace

std::optional<QRgb> GifBackgroundColour(QIODevice* device) {
    if (!device || !device->isOpen() || device->isSequential()) return std::nullopt;
    const qint64 position = device->pos();
    QByteArray header;
    if (device->seek(0)) header = device->read(kGifHeaderSize + 3 * 256);
    device->seek(position);
    if (header.size() < kGifHeaderSize || !header.startsWith("GIF")) return std::nullopt;
    const auto flags = quint8(header[10]);
    const auto index = quint8(header[11]);
    const bool hasGlobalTable = (flags & 0x80) != 0;
    const int tableSize = 2 << (flags & 0x07);
    const qint64 entry = kGifHeaderSize + 3 * qint64(index);
    if (!hasGlobalTable || index >= tableSize || header.size() < entry + 3) return std::nullopt;
    return qRgb(quint8(header[entry]), quint8(header[entry + 1]), quint8(header[entry + 2]));
}

QImage OverBackdrop(QImage picture, QRgb backdrop) {
    if (!picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_RGB32);
        return picture;
    }
    picture.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        LayOverBackdrop(row, row, picture.width(), backdrop);
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

RowsOverBackdrop::RowsOverBackdrop(std::unique_ptr<PictureRows> rows, QRgb backdrop)
    : rows_(std::move(rows)), backdrop_(backdrop), opaque_(size_t(rows_->Size().width())) {}

const QRgb* RowsOverBackdrop::Row(int row) {
    LayOverBackdrop(rows_->Row(row), opaque_.data(), int(opaque_.size()), backdrop_);
    return opaque_.data();
}
