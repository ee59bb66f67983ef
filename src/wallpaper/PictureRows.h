// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGui/qrgb.h>
#include <QSize>
#include <QString>
#include <cstdio>
#include <memory>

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
    // Once the rows needed are read: reads and checks the rest of the file, so that a
    // broken one fails although the layout skipped the broken part. Readers whose library
    // checks nothing after the last row keep this one.
    virtual void ReadToEnd() {}
};

// The picture file open for reading from start to end, for the row readers, which the
// Linux build alone has (RowReader.h). Its read buffer is large enough
// that a large picture costs a few hundred reads rather than thousands.
class PictureFile {
  public:
    // Throws std::runtime_error naming the file when it cannot be opened.
    explicit PictureFile(const QString& fileName);

    std::FILE* get() const { return file_.get(); }

  private:
    std::unique_ptr<char[]> buffer_;  // declared first: it outlives the stream reading into it
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// Throws the error of a picture that cannot be decoded, with the decoder's reason.
[[noreturn]] void FailReadingPicture(const QString& fileName, const QString& reason);
// The same for a report of the decoding library (libjpeg, libpng), which speaks English
// whatever the interface's language: the user reads a translated reason naming the kind
// ("PNG"), the library's own words go to the log.
[[noreturn]] void FailDecoding(const QString& fileName, const char* kind, const char* report);
// A report of the decoding library that leaves the picture readable: to the log alone.
void WarnDecoding(const QString& fileName, const char* report);

// The most a decoder may take besides the 32-bit pixels it hands out: a file of a few
// hundred bytes can claim a picture whose decoding would take gigabytes.
constexpr int kDecoderLimitMb = 192;

// Throws the error of a picture that cannot be decoded when its decoder would take more
// than kDecoderLimitMb, before it takes any of it.
void CheckDecoderMemory(const QString& fileName, qint64 bytes);
