// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over record's decoder and encoder, without a socket: whatever the bytes, the
// decoder asks for exactly the bytes up to the next decision and never past the record,
// refuses a length over the bound, and a whole record encodes back to its own bytes (less
// an odd last byte) and decodes again to the same record. Never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/linux/HandOverWire.h"

namespace {

using platform::HandOverDecoding;
using platform::HandOverHeaderBytes;

std::uint32_t Le32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[std::size_t(i)]);
    return value;
}

void CheckIncomplete(std::string_view input, const HandOverDecoding& decoding) {
    const std::size_t needed = input.size() < HandOverHeaderBytes
                                   ? HandOverHeaderBytes
                                   : HandOverHeaderBytes + Le32(input.substr(4));
    fuzz::Require(decoding.missing > 0 && input.size() + decoding.missing == needed,
                  "an incomplete record asks for the bytes up to the next decision");
}

void CheckComplete(std::string_view input, const HandOverDecoding& decoding) {
    const std::uint32_t even = Le32(input.substr(4)) & ~1u;
    std::string expected(input.substr(0, HandOverHeaderBytes + even));
    expected[4] = char(even & 0xFF);
    const std::string encoded = platform::EncodeHandOver(decoding.record);
    fuzz::Require(encoded == expected, "a whole record encodes back to its bytes");
    const HandOverDecoding again = platform::DecodeHandOver(encoded);
    fuzz::Require(again.kind == HandOverDecoding::Complete &&
                      again.record.processId == decoding.record.processId &&
                      again.record.commandLine == decoding.record.commandLine,
                  "the encoded record decodes to the same record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const HandOverDecoding decoding = platform::DecodeHandOver(input);
    const bool oversized =
        size >= HandOverHeaderBytes && Le32(input.substr(4)) > platform::MaxHandOverBytes;
    fuzz::Require((decoding.kind == HandOverDecoding::Oversized) == oversized,
                  "exactly a length over the bound is refused");
    if (decoding.kind == HandOverDecoding::Incomplete) CheckIncomplete(input, decoding);
    if (decoding.kind == HandOverDecoding::Complete) CheckComplete(input, decoding);
    return 0;
}
