#pragma once

#include <QtGui/qrgb.h>
#include <QSize>
#include <QString>
#include <cstdio>
#include <memory>
#include <vector>

// Decodes a JPEG one row at a time into 32-bit pixels (0xffRRGGBB), holding one row, so
// a picture that the layout reduces never exists at full size in memory. The pixels are
// those QImageReader gives: the same library with the same settings (islow DCT, smooth
// chroma upsampling). Errors throw std::runtime_error naming the file.
class JpegRows {
  public:
    explicit JpegRows(const QString& fileName);
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    QSize Size() const;
    // CMYK and YCCK pictures need Qt's own conversion; this reader leaves them alone.
    bool IsCmyk() const;
    // Row `row` of the picture; rows are asked for in non-decreasing order.
    const QRgb* Row(int row);

  private:
    struct State;
    std::unique_ptr<State> state_;
};
