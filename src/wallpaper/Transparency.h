// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <memory>
#include <optional>
#include <vector>

#include "wallpaper/PictureRows.h"

class QIODevice;

// The background colour a GIF names in its header: the entry of its global colour table
// that the background index points at. None without a global table or with an index
// beyond it. The device's position is left where it was.
std::optional<QRgb> GifBackgroundColour(QIODevice* device);

// The picture with every transparent or partly transparent pixel laid over the backdrop,
// in opaque 32-bit pixels, so a bitmap without alpha looks the same on every desktop.
QImage OverBackdrop(QImage picture, QRgb backdrop);

// The same for a picture read row by row: each row is laid over the backdrop as it is read.
class RowsOverBackdrop : public PictureRows {
  public:
    RowsOverBackdrop(std::unique_ptr<PictureRows> rows, QRgb backdrop);
    QSize Size() const override { return rows_->Size(); }
    bool HasAlpha() const override { return false; }
    const QRgb* Row(int row) override;
    void ReadToEnd() override { rows_->ReadToEnd(); }

  private:
    std::unique_ptr<PictureRows> rows_;
    QRgb backdrop_;
    std::vector<QRgb> opaque_;
};
