// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes on the channel's socket. A record: the process id and the byte length of the
// command line (32 bits each, little-endian), then the command line in UTF-16LE. A reply:
// 32 bits, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/InstanceChannel.h"

namespace platform {

inline constexpr std::size_t HandOverHeaderBytes = 8;
inline constexpr std::size_t HandOverReplyBytes = 4;

// A command line longer than MaxHandOverBytes is cut to it.
std::string EncodeHandOver(const HandOverRecord& record);

// What the bytes received so far make of a record.
struct HandOverDecoding {
    enum Kind {
        Incomplete,  // the next decision needs missing bytes more
        Complete,    // record holds it
        Oversized    // the length is over MaxHandOverBytes: the record is refused unread
    };
    Kind kind = Incomplete;
    std::size_t missing = 0;
    HandOverRecord record;
};

// Decodes the record at the start of bytes; bytes after it are not looked at, nor is an
// odd last byte of the command line.
HandOverDecoding DecodeHandOver(std::string_view bytes);

std::string EncodeReply(std::uint32_t reply);
// bytes holds at least HandOverReplyBytes.
std::uint32_t DecodeReply(std::string_view bytes);

}  // namespace platform
