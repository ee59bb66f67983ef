#pragma once

#include <QtGui/qrgb.h>
#include <QSize>
#include <QString>
#include <cstdio>

// A picture read one row at a time into 32-bit pixels, holding about one row, so that a
// picture the layout reduces never exists at full size in memory.
class PictureRows {
  public:
    virtual ~PictureRows() = default;
    virtual QSize Size() const = 0;
    // Rows are 0xAARRGGBB, not premultiplied, when true; else 0xffRRGGBB.
    virtual bool HasAlpha() const = 0;
    // Row `row` of the picture; rows are asked for in non-decreasing order.
    virtual const QRgb* Row(int row) = 0;
};

// The picture file opened for reading; throws std::runtime_error naming it when it
// cannot be opened.
std::FILE* OpenPictureFile(const QString& fileName);

// Throws the error of a picture that cannot be decoded, with the decoder's reason.
[[noreturn]] void FailReadingPicture(const QString& fileName, const QString& reason);
