// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "wallpaper/PictureRows.h"

// Decodes a colour PNG of 8 or 16 bits a channel row by row into the pixels that
// QImageReader gives and QImage then converts to 32 bits: the same library, the same
// transformations and Qt's own conversion of 16-bit rows. Other kinds (grey, palette,
// interlaced, with a transparent colour) are left to Qt's reader. Errors throw
// std::runtime_error naming the file.
class PngRows : public PictureRows {
  public:
    explicit PngRows(const QString& fileName);
    ~PngRows() override;
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // Whether this reader decodes the file; when false, use Qt's reader.
    bool IsReadable() const;
    QSize Size() const override;
    bool HasAlpha() const override;
    const QRgb* Row(int row) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
