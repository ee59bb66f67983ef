// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdio>
#include <memory>
#include <vector>

#include "wallpaper/PictureRows.h"

// Decodes a JPEG row by row into 0xffRRGGBB pixels. The pixels are those QImageReader
// gives: the same library with the same settings (islow DCT, smooth chroma upsampling).
// Errors throw std::runtime_error naming the file.
class JpegRows : public PictureRows {
  public:
    explicit JpegRows(const QString& fileName);
    ~JpegRows() override;
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    QSize Size() const override;
    bool HasAlpha() const override { return false; }
    // CMYK and YCCK pictures need Qt's own conversion; this reader leaves them alone.
    bool IsCmyk() const;
    const QRgb* Row(int row) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
