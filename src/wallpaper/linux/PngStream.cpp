// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/PngStream.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t kIHDR = ChunkType("IHDR");
constexpr std::uint32_t kPLTE = ChunkType("PLTE");
constexpr std::uint32_t kIDAT = ChunkType("IDAT");
constexpr std::uint32_t kIEND = ChunkType("IEND");
constexpr std::uint32_t ktRNS = ChunkType("tRNS");

// The ancillary chunks libpng knows: before IHDR each is an error, unlike unknown ones.
constexpr std::uint32_t kKnownAncillary[] = {
    ChunkType("bKGD"), ChunkType("cHRM"), ChunkType("eXIf"), ChunkType("gAMA"), ChunkType("hIST"),
    ChunkType("iCCP"), ChunkType("iTXt"), ChunkType("oFFs"), ChunkType("pCAL"), ChunkType("pHYs"),
    ChunkType("sBIT"), ChunkType("sCAL"), ChunkType("sPLT"), ChunkType("sRGB"), ChunkType("tEXt"),
    ChunkType("tIME"), ChunkType("tRNS"), ChunkType("zTXt")};

// libpng's limits: a row of at most a million pixels and as many rows; a chunk other than
// IDAT of at most 8000000 bytes, beyond which it only warns.
constexpr std::uint32_t kLargestSide = 1000000;
constexpr std::uint32_t kLargestChunk = 8000000;
constexpr std::uint32_t kLargestLength = 0x7fffffff;

bool IsCritical(std::uint32_t type) {
    return (type & 0x20000000) == 0;
}

bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::uint16_t BigEndian16(const std::uint8_t* bytes) {
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
    return crc32_gzip_refl(crc, bytes, size);
}

// A chunk's name as libpng writes it in messages: letters as they are, other bytes in hex.
std::string ChunkName(std::uint32_t type) {
    static const char hex[] = "0123456789ABCDEF";
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int c = int(type >> shift) & 0xff;
        if (IsLetter(c)) {
            name += char(c);
        } else {
            name += {'[', hex[c >> 4], hex[c & 15], ']'};
        }
    }
    return name;
}

// The most bytes of IDAT data a picture may take, as libpng reckons it.
std::uint64_t IdatLimit(const PngHeader& header) {
    std::uint64_t rowFactor = std::uint64_t(header.width) * std::uint64_t(header.Channels()) *
                                  (header.depth > 8 ? 2 : 1) +
                              1 + (header.interlaced ? 6 : 0);
    std::uint64_t limit = std::uint64_t(header.height) * rowFactor;
    rowFactor = std::min<std::uint64_t>(rowFactor, 32566);
    limit += 6 + 5 * (limit / rowFactor + 1);
    return std::clamp<std::uint64_t>(limit, kLargestChunk, kLargestLength);
}

bool IsValidPair(int depth, int colourType) {
    switch (colourType) {
        case PngHeader::Grey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PngHeader::Palette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case PngHeader::Rgb:
        case PngHeader::GreyAlpha:
        case PngHeader::Rgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// zlib's words for what ISA-L finds wrong in the deflate data.
const char* InflateMessage(int status) {
    switch (status) {
        case ISAL_INVALID_SYMBOL:
            return "invalid literal/length code";
        case ISAL_INVALID_LOOKBACK:
            return "invalid distance too far back";
        case ISAL_INCORRECT_CHECKSUM:
            return "incorrect data check";
        default:
            return "invalid block type";
    }
}

}  // namespace

int PngHeader::Channels() const {
    switch (colourType) {
        case Rgb:
            return 3;
        case GreyAlpha:
            return 2;
        case Rgba:
            return 4;
        default:
            return 1;
    }
}

std::size_t PngHeader::RowBytes(int width) const {
    return (std::size_t(width) * std::size_t(Channels() * depth) + 7) / 8;
}

int PngHeader::PassWidth(const Adam7Pass& pass) const {
    return width > pass.left ? (width - pass.left + pass.across - 1) / pass.across : 0;
}

int PngHeader::PassHeight(const Adam7Pass& pass) const {
    return height > pass.top ? (height - pass.top + pass.down - 1) / pass.down : 0;
}

std::uint64_t PngHeader::ImageDataBytes() const {
    if (!interlaced) return std::uint64_t(height) * (RowBytes(width) + 1);
    std::uint64_t bytes = 0;
    for (const Adam7Pass& pass : kAdam7) {
        const int passWidth = PassWidth(pass);
        if (passWidth > 0) bytes += std::uint64_t(PassHeight(pass)) * (RowBytes(passWidth) + 1);
    }
    return bytes;
}

PngStream::PngStream(const QString& fileName)
    : fileName_(fileName), file_(fileName), inflate_(std::make_unique<inflate_state>()) {
    isal_inflate_init(inflate_.get());
    inflate_->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    ReadSignature();
    ReadChunksBeforeImageData();
}

PngStream::~PngStream() = default;

void PngStream::Fail(const char* reason) const {
    FailDecoding(fileName_, "PNG", reason);
}

void PngStream::FailChunk(const char* reason) const {
    Fail((ChunkName(chunkType_) + ": " + reason).c_str());
}

void PngStream::WarnChunk(const char* reason) const {
    WarnDecoding(fileName_, (ChunkName(chunkType_) + ": " + reason).c_str());
}

void PngStream::ReadBytes(std::uint8_t* target, std::size_t size) {
    if (std::fread(target, 1, size, file_.get()) != size) Fail("Read Error");
}

void PngStream::ReadSignature() {
    static const std::uint8_t signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    std::uint8_t bytes[8];
    ReadBytes(bytes, sizeof bytes);
    if (std::equal(bytes, bytes + 8, signature)) return;
    if (!std::equal(bytes, bytes + 4, signature)) Fail("Not a PNG file");
    Fail("PNG file corrupted by ASCII conversion");
}

void PngStream::NextChunk() {
    std::uint8_t bytes[8];
    ReadBytes(bytes, sizeof bytes);
    const std::uint32_t length = BigEndian32(bytes);
    if (length > kLargestLength) Fail("PNG unsigned integer out of range");
    chunkType_ = BigEndian32(bytes + 4);
    chunkLeft_ = length;
    crc_ = Crc(0, bytes + 4, 4);
    for (int i = 4; i < 8; ++i) {
        if (!IsLetter(bytes[i])) FailChunk("invalid chunk type");
    }
    const std::uint64_t limit =
        chunkType_ == kIDAT && haveHeader_ ? IdatLimit(header_) : kLargestChunk;
    if (length > limit) WarnChunk("chunk data is too large");
}

void PngStream::ReadChunkData(std::uint8_t* target, std::size_t size) {
    ReadBytes(target, size);
    crc_ = Crc(crc_, target, size);
    chunkLeft_ -= std::uint32_t(size);
}

// Skips what is left of the chunk and checks its CRC: a critical chunk that fails it is
// an error, an ancillary one is to be ignored (false).
bool PngStream::FinishChunk() {
    std::uint8_t scratch[4096];
    while (chunkLeft_ > 0) {
        ReadChunkData(scratch, std::min<std::size_t>(chunkLeft_, sizeof scratch));
    }
    std::uint8_t stored[4];
    ReadBytes(stored, sizeof stored);
    if (BigEndian32(stored) == crc_) return true;
    if (IsCritical(chunkType_)) FailChunk("CRC error");
    return false;
}

void PngStream::ReadChunksBeforeImageData() {
    for (;;) {
        NextChunk();
        const std::uint32_t type = chunkType_;
        if (type == kIHDR) {
            ReadImageHeader();
        } else if (!haveHeader_ && type == kIDAT) {
            FailChunk("Missing IHDR before IDAT");
        } else if (type == kIEND) {
            FailChunk("out of place");
        } else if (!haveHeader_ &&
                   (IsCritical(type) || std::ranges::count(kKnownAncillary, type))) {
            FailChunk("missing IHDR");
        } else if (type == kIDAT) {
            if (header_.colourType == PngHeader::Palette && !havePalette_) {
                FailChunk("Missing PLTE before IDAT");
            }
            return;
        } else if (type == kPLTE) {
            ReadPalette();
        } else if (type == ktRNS) {
            ReadTransparency();
        } else {
            FinishChunk();
            if (IsCritical(type)) FailChunk("unhandled critical chunk");
        }
    }
}

void PngStream::ReadImageHeader() {
    if (haveHeader_) FailChunk("out of place");
    if (chunkLeft_ != 13) FailChunk("invalid");
    std::uint8_t bytes[13];
    ReadChunkData(bytes, sizeof bytes);
    FinishChunk();
    const std::uint32_t width = BigEndian32(bytes);
    const std::uint32_t height = BigEndian32(bytes + 4);
    if (width > kLargestLength || height > kLargestLength) {
        Fail("PNG unsigned integer out of range");
    }
    const int depth = bytes[8], colourType = bytes[9];
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        !IsValidPair(depth, colourType) || bytes[10] != 0 || bytes[11] != 0 || bytes[12] > 1) {
        Fail("Invalid IHDR data");
    }
    header_.width = int(width);
    header_.height = int(height);
    header_.depth = depth;
    header_.colourType = colourType;
    header_.interlaced = bytes[12] == 1;
    haveHeader_ = true;
    imageDataBytes_ = header_.ImageDataBytes();
}

void PngStream::ReadPalette() {
    if (havePalette_) FailChunk("duplicate");
    havePalette_ = true;
    const bool palettePicture = header_.colourType == PngHeader::Palette;
    // A grey picture's palette is of no use; a colour picture's only a suggestion.
    if (!palettePicture || chunkLeft_ > 3 * 256 || chunkLeft_ % 3 != 0) {
        FinishChunk();
        if (palettePicture) FailChunk("invalid");
        return;
    }
    const int entries = int(chunkLeft_ / 3);
    std::uint8_t bytes[3 * 256];
    ReadChunkData(bytes, chunkLeft_);
    FinishChunk();
    if (entries == 0) Fail("Invalid palette");
    header_.paletteSize = std::min(entries, 1 << header_.depth);
    for (int i = 0; i < header_.paletteSize; ++i) {
        header_.palette[size_t(i)] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
}

// An unusable tRNS chunk is passed over, as libpng does.
void PngStream::ReadTransparency() {
    std::uint32_t expected = 0;
    switch (header_.colourType) {
        case PngHeader::Grey:
            expected = 2;
            break;
        case PngHeader::Rgb:
            expected = 6;
            break;
        case PngHeader::Palette:
            expected =
                havePalette_ && chunkLeft_ >= 1 && chunkLeft_ <= std::uint32_t(header_.paletteSize)
                    ? chunkLeft_
                    : 0;
            break;
        default:
            break;
    }
    if (haveTransparency_ || expected == 0 || chunkLeft_ != expected) {
        FinishChunk();
        return;
    }
    std::uint8_t bytes[256];
    ReadChunkData(bytes, expected);
    // One whose CRC fails leaves room for a later one.
    if (!FinishChunk()) return;
    haveTransparency_ = true;
    if (header_.colourType == PngHeader::Palette) {
        header_.alphaCount = int(expected);
        std::copy(bytes, bytes + expected, header_.alpha.begin());
    } else {
        // A grey picture's one value stands for all three.
        const std::size_t step = header_.colourType == PngHeader::Rgb ? 2 : 0;
        header_.transparentSample = {BigEndian16(bytes), BigEndian16(bytes + step),
                                     BigEndian16(bytes + 2 * step)};
    }
}

void PngStream::FillInput() {
    while (chunkLeft_ == 0) {
        FinishChunk();
        NextChunk();
        if (chunkType_ != kIDAT) Fail("Not enough image data");
    }
    const std::size_t size = std::min<std::size_t>(chunkLeft_, input_.size());
    ReadChunkData(input_.data(), size);
    inflate_->next_in = input_.data();
    inflate_->avail_in = std::uint32_t(size);
}

std::uint8_t PngStream::NextInputByte() {
    if (inflate_->avail_in == 0) FillInput();
    --inflate_->avail_in;
    return *inflate_->next_in++;
}

// The zlib header, checked as libpng and zlib do, in their order and words.
void PngStream::CheckZlibHeader() {
    const std::uint8_t method = NextInputByte();
    if (method >> 4 > 7) FailChunk("invalid window size (libpng)");
    const std::uint8_t flags = NextInputByte();
    if ((method << 8 | flags) % 31 != 0) FailChunk("incorrect header check");
    if ((method & 0x0f) != 8) FailChunk("unknown compression method");
    if (flags & 0x20) FailChunk("missing LZ dictionary");
    inflate_->hist_bits = (method >> 4) + 8;
    zlibHeaderChecked_ = true;
}

int PngStream::InflateOnce() {
    if (!zlibHeaderChecked_) CheckZlibHeader();
    const int status = isal_inflate(inflate_.get());
    streamEnded_ = inflate_->block_state == ISAL_BLOCK_FINISH;
    return status;
}

// Bytes ISA-L inflated beyond those it handed out, kept in its own buffer.
std::size_t PngStream::InflatedAhead() const {
    return std::size_t(inflate_->tmp_out_valid - inflate_->tmp_out_processed);
}

// Input is read only when ISA-L has no more to give without it: it may hold inflated
// bytes in its own buffer after taking all the input.
void PngStream::Inflate(std::uint8_t* target, std::size_t size) {
    if (damagedTail_) return TakeInflatedAhead(target, size);
    inflate_->next_out = target;
    inflate_->avail_out = std::uint32_t(size);
    while (inflate_->avail_out > 0) {
        if (streamEnded_) Fail("Not enough image data");
        const std::uint32_t room = inflate_->avail_out;
        const int status = InflateOnce();
        inflated_ += room - inflate_->avail_out;
        if (status != ISAL_DECOMP_OK) {
            InflateFailed(status);
            return TakeInflatedAhead(inflate_->next_out, inflate_->avail_out);
        }
        if (!streamEnded_ && inflate_->avail_out == room && inflate_->avail_in == 0) FillInput();
    }
}

// ISA-L inflates ahead of the rows. zlib in libpng stops at the first byte beyond the last
// row, and at a match beyond it before checking its distance; damage ISA-L finds after
// that is the tail's, and the rows take what ISA-L inflated before it.
void PngStream::InflateFailed(int status) {
    const std::uint64_t reached = inflated_ + InflatedAhead();
    if (reached < imageDataBytes_ ||
        (reached == imageDataBytes_ && status != ISAL_INVALID_LOOKBACK)) {
        FailChunk(InflateMessage(status));
    }
    WarnChunk(InflateMessage(status));
    damagedTail_ = true;
}

void PngStream::TakeInflatedAhead(std::uint8_t* target, std::size_t size) {
    std::memcpy(target, inflate_->tmp_out_buffer + inflate_->tmp_out_processed, size);
    inflate_->tmp_out_processed += std::int32_t(size);
    inflated_ += size;
}

// As libpng does after the last row: zlib goes on as long as it gives data, reading
// further image data when it has none left, and what it finds is only warned of.
void PngStream::CheckRestOfImageData() {
    std::uint8_t scratch[1024];
    std::uint64_t extra = 0;
    while (!streamEnded_) {
        if (inflate_->avail_in == 0 && InflatedAhead() == 0) FillInput();
        inflate_->next_out = scratch;
        inflate_->avail_out = sizeof scratch;
        const int status = InflateOnce();
        extra += sizeof scratch - inflate_->avail_out;
        if (status != ISAL_DECOMP_OK) return WarnChunk(InflateMessage(status));
        if (extra == 0) break;
    }
    if (streamEnded_ && (inflate_->avail_in > 0 || chunkLeft_ > 0)) {
        WarnChunk("Extra compressed data");
    }
    if (extra > 0) WarnChunk("Too much image data");
}

void PngStream::Finish() {
    if (!damagedTail_) CheckRestOfImageData();
    ReadChunksAfterImageData();
}

void PngStream::ReadChunksAfterImageData() {
    FinishChunk();
    for (;;) {
        NextChunk();
        const std::uint32_t type = chunkType_;
        if (type == kIHDR) FailChunk("out of place");
        if (type == kPLTE && havePalette_) FailChunk("duplicate");
        FinishChunk();
        if (type == kIEND) return;
        if (IsCritical(type) && type != kPLTE && type != kIDAT) {
            FailChunk("unhandled critical chunk");
        }
    }
}
