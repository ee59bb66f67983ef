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

// What the chunks before the image data say about the pixels. Width and height are at
// least 1 and at most 1000000; depth and colour type are a pair PNG allows.
struct PngHeader {
    enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

    int width = 0;
    int height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    // PLTE: paletteSize entries of red, green, blue.
    int paletteSize = 0;
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    // tRNS of a palette picture: the alpha of the first alphaCount entries.
    int alphaCount = 0;
    std::array<std::uint8_t, 256> alpha{};
    // tRNS of a grey or colour picture: the sample values (grey: only [0]) that are
    // transparent.
    std::optional<std::array<std::uint16_t, 3>> transparentSample;

    int Channels() const;
};

// A PNG file read front to back with libpng's checks: the signature, the order, lengths
// and CRC-32 of the chunks, and the image data's zlib stream (header, deflate data,
// Adler-32, its length against what the rows need), inflated by ISA-L. Problems in
// ancillary chunks other than tRNS do not matter to the pixels and are passed over, as
// libpng does. Errors throw std::runtime_error (FailDecoding) naming the file, with
// libpng's report in the log.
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
    // Once the rows are read: the rest of the zlib stream, which must hold no more data,
    // and the chunks up to IEND.
    void Finish();
    [[noreturn]] void Fail(const char* reason) const;

  private:
    void ReadBytes(std::uint8_t* target, std::size_t size);
    void NextChunk();
    void ReadChunkData(std::uint8_t* target, std::size_t size);
    bool FinishChunk();
    [[noreturn]] void FailChunk(const char* reason) const;
    void ReadSignature();
    void ReadChunksBeforeImageData();
    void ReadImageHeader();
    void ReadPalette();
    void ReadTransparency();
    void ReadChunksAfterImageData();
    void FillInput();
    std::uint8_t NextInputByte();
    void CheckZlibHeader();
    void InflateStep();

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
    std::unique_ptr<inflate_state> inflate_;
    std::array<std::uint8_t, 32 * 1024> input_{};
};
