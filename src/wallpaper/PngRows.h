// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "wallpaper/PictureRows.h"

// Decodes a PNG of any kind row by row into libpng's pixels, with libpng's checks and
// reports (see PngStream and PngPixels). A plain picture holds two rows of its own at a
// time. An interlaced one keeps the passes before its last once the first row is asked
// for, since the last pass fills every second row: their rows as they arrive, in their
// own bytes or in 32-bit pixels whichever is smaller, counted against the decoder bound
// before anything is read. Errors throw std::runtime_error naming the file.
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
