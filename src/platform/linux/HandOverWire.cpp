// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/HandOverWire.h"

#include <algorithm>

namespace platform {
namespace {

void PutLe32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

std::uint32_t GetLe32(std::string_view in) {
    const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(in[i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

HandOverDecoding Missing(std::size_t bytes) {
    HandOverDecoding decoding;
    decoding.missing = bytes;
    return decoding;
}

}  // namespace

std::string EncodeHandOver(const HandOverRecord& record) {
    const std::size_t units =
        std::min<std::size_t>(record.commandLine.size(), MaxHandOverBytes / 2);
    std::string out;
    out.reserve(HandOverHeaderBytes + 2 * units);
    PutLe32(out, record.processId);
    PutLe32(out, std::uint32_t(2 * units));
    for (std::size_t i = 0; i < units; ++i) {
        out.push_back(char(record.commandLine[i] & 0xFF));
        out.push_back(char(record.commandLine[i] >> 8));
    }
    return out;
}

HandOverDecoding DecodeHandOver(std::string_view bytes) {
    if (bytes.size() < HandOverHeaderBytes) return Missing(HandOverHeaderBytes - bytes.size());
    const std::uint32_t length = GetLe32(bytes.substr(4));
    if (length > MaxHandOverBytes) {
        HandOverDecoding refused;
        refused.kind = HandOverDecoding::Oversized;
        return refused;
    }
    if (bytes.size() < HandOverHeaderBytes + length)
        return Missing(HandOverHeaderBytes + length - bytes.size());
    HandOverDecoding decoding;
    decoding.kind = HandOverDecoding::Complete;
    decoding.record.processId = GetLe32(bytes);
    const std::string_view line = bytes.substr(HandOverHeaderBytes, length);
    decoding.record.commandLine.resize(line.size() / 2);
    for (std::size_t i = 0; i < decoding.record.commandLine.size(); ++i) {
        decoding.record.commandLine[i] =
            char16_t(std::uint8_t(line[2 * i]) | std::uint8_t(line[2 * i + 1]) << 8);
    }
    return decoding;
}

std::string EncodeReply(std::uint32_t reply) {
    std::string out;
    PutLe32(out, reply);
    return out;
}

std::uint32_t DecodeReply(std::string_view bytes) {
    return GetLe32(bytes);
}

}  // namespace platform
