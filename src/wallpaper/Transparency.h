#pragma once

#include <QImage>
#include <optional>

class QIODevice;

// The background colour a GIF names in its header: the entry of its global colour table
// that the background index points at. None without a global table or with an index
// beyond it. The device's position is left where it was.
std::optional<QRgb> GifBackgroundColour(QIODevice* device);

// The picture with every transparent or partly transparent pixel laid over the backdrop,
// in opaque 32-bit pixels, so a bitmap without alpha looks the same on every desktop.
QImage OverBackdrop(QImage picture, QRgb backdrop);
