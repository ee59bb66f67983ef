// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "wallpaper/PictureRows.h"

// Decodes a PNG of any kind row by row into the pixels Qt's reader gives once QImage
// converts them to 32 bits, with libpng's checks and reports (see PngStream and
// PngPixels). A plain picture holds two rows of its own at a time; an interlaced one
// holds the whole picture in 32-bit pixels once the first row is asked for, since its
// last pass fills every second row. Errors throw std::runtime_error naming the file.
class PngRows : public PictureRows {
  public:
    explicit PngRows(const QString& fileName);
    ~PngRows() override;
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    QSize Size() const override;
    bool HasAlpha() const override;
    const QRgb* Row(int row) override;
    void ReadToEnd() override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
