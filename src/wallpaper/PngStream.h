// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "wallpaper/PictureRows.h"

struct inflate_state;

// Where an Adam7 pass starts and how far apart its pixels are.
struct Adam7Pass {
    int left, top, across, down;
};
inline constexpr Adam7Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// What the chunks before the image data say about the pixels. Width and height are at
// least 1 and at most 1000000; depth and colour type are a pair PNG allows.
struct PngHeader {
    enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

    int width = 0;
    int height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    // PLTE: paletteSize entries of red, green, blue; entries beyond what the depth can
    // use are dropped, as libpng drops them.
    int paletteSize = 0;
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    // tRNS of a palette picture: the alpha of the first alphaCount entries.
    int alphaCount = 0;
    std::array<std::uint8_t, 256> alpha{};
    // tRNS of a grey or colour picture: the sample values (grey: only [0]) that are
    // transparent.
    std::optional<std::array<std::uint16_t, 3>> transparentSample;

    int Channels() const;
    // The bytes of a row of `width` pixels, without its filter byte.
    std::size_t RowBytes(int width) const;
    // The pixels across and the rows of an interlaced picture's pass; 0 for an empty one.
    int PassWidth(const Adam7Pass& pass) const;
    int PassHeight(const Adam7Pass& pass) const;
    // The image data inflated: every row of every pass with its filter byte.
    std::uint64_t ImageDataBytes() const;
};

// A PNG file read front to back with libpng's checks: the signature, the order, lengths
// and CRC-32 of the chunks, and the image data's zlib stream (header, deflate data,
// Adler-32, its length against what the rows need), inflated by ISA-L. Problems in
// ancillary chunks other than tRNS do not matter to the pixels and are passed over, as
// libpng does. Errors throw std::runtime_error (FailDecoding) naming the file, with
// libpng's report in the log. Once every row is complete, what is wrong with the rest of
// the image data (more data, a damaged end) only goes to the log, as libpng only warns;
// except what zlib meets while still inflating the last row in libpng's pieces of input,
// which libpng takes as an error.
class PngStream {
  public:
    // Reads up to the start of the image data.
    explicit PngStream(const QString& fileName);
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    const PngHeader& Header() const { return header_; }
    // The next `size` bytes of the inflated image data.
    void Inflate(std::uint8_t* target, std::size_t size);
    // Once the rows are read: the rest of the zlib stream as libpng checks it, and the
    // chunks up to IEND.
    void Finish();
    [[noreturn]] void Fail(const char* reason) const;

  private:
    void ReadBytes(std::uint8_t* target, std::size_t size);
    void NextChunk();
    void ReadChunkData(std::uint8_t* target, std::size_t size);
    bool FinishChunk();
    [[noreturn]] void FailChunk(const char* reason) const;
    void WarnChunk(const char* reason) const;
    void ReadSignature();
    void ReadChunksBeforeImageData();
    void ReadImageHeader();
    void ReadPalette();
    void ReadTransparency();
    void ReadChunksAfterImageData();
    void FillInput();
    std::uint8_t NextInputByte();
    void CheckZlibHeader();
    int InflateOnce();
    std::size_t InflatedAhead() const;
    void TakeInflatedAhead(std::uint8_t* target, std::size_t size);
    void InflateFailed(int status);
    void CheckRestOfImageData();

    QString fileName_;
    PictureFile file_;
    PngHeader header_;
    std::uint32_t chunkType_ = 0;
    std::uint32_t chunkLeft_ = 0;  // bytes of the current chunk's data not read yet
    std::uint32_t crc_ = 0;
    bool haveHeader_ = false;
    bool havePalette_ = false;
    bool haveTransparency_ = false;
    bool zlibHeaderChecked_ = false;
    bool streamEnded_ = false;
    // The image data the rows need, and what went to them so far.
    std::uint64_t imageDataBytes_ = 0;
    std::uint64_t inflated_ = 0;
    // The stream is damaged after the last row: the rows take what ISA-L inflated ahead.
    bool damagedTail_ = false;
    std::unique_ptr<inflate_state> inflate_;
    // libpng hands zlib the image data in pieces of this size at most, each within one
    // chunk; where the last row ends in a piece decides whether damage after it is an error.
    std::array<std::uint8_t, 8192> input_{};
};
