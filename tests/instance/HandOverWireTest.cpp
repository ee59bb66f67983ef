// SPDX-License-Identifier: GPL-3.0-or-later
// The record's bytes without a socket: what the running copy asks for next, what it
// refuses unread, and the sender's cut at the bound.
#include "platform/linux/HandOverWire.h"

#include <gtest/gtest.h>

#include <string>

using platform::DecodeHandOver;
using platform::EncodeHandOver;
using platform::HandOverDecoding;
using platform::HandOverRecord;
using platform::MaxHandOverBytes;

namespace {

std::string Le32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
    return out;
}

std::string Record(std::uint32_t processId, std::uint32_t length, const std::string& payload) {
    return Le32(processId) + Le32(length) + payload;
}

struct DecodeCase {
    const char* what;
    std::string bytes;
    HandOverDecoding::Kind kind;
    std::size_t missing;
    std::u16string commandLine;
};

TEST(HandOverWire, DecodesAsFarAsTheBytesGoAndNeverPastTheRecord) {
    const std::string ab("a\0b\0", 4);
    const DecodeCase cases[] = {
        {"nothing", "", HandOverDecoding::Incomplete, 8, u""},
        {"header cut short", std::string("\x05\x00\x00", 3), HandOverDecoding::Incomplete, 5, u""},
        {"header alone", Record(5, 4, ""), HandOverDecoding::Incomplete, 4, u""},
        {"command line cut short", Record(5, 4, "a"), HandOverDecoding::Incomplete, 3, u""},
        {"empty command line", Record(5, 0, ""), HandOverDecoding::Complete, 0, u""},
        {"whole", Record(5, 4, ab), HandOverDecoding::Complete, 0, u"ab"},
        {"odd last byte", Record(5, 5, ab + "c"), HandOverDecoding::Complete, 0, u"ab"},
        {"bytes after the record", Record(5, 2, ab), HandOverDecoding::Complete, 0, u"a"},
        {"length at the bound", Record(5, MaxHandOverBytes, ab), HandOverDecoding::Incomplete,
         MaxHandOverBytes - 4, u""},
        {"length just over the bound", Record(5, MaxHandOverBytes + 1, ab),
         HandOverDecoding::Oversized, 0, u""},
        {"huge length without data", Record(5, 0xFFFFFFFFu, ""), HandOverDecoding::Oversized, 0,
         u""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HandOverDecoding decoding = DecodeHandOver(c.bytes);
        EXPECT_EQ(decoding.kind, c.kind);
        EXPECT_EQ(decoding.missing, c.missing);
        EXPECT_EQ(decoding.record.commandLine, c.commandLine);
        EXPECT_EQ(decoding.record.processId, c.kind == HandOverDecoding::Complete ? 5u : 0u);
    }
}

TEST(HandOverWire, SenderCutsACommandLineOverTheBound) {
    for (const std::size_t units : {MaxHandOverBytes / 2, MaxHandOverBytes / 2 + 1}) {
        SCOPED_TRACE(units);
        const HandOverRecord record{7, std::u16string(units, u'\u00FC')};
        const std::string bytes = EncodeHandOver(record);
        EXPECT_EQ(bytes.size(), 8 + MaxHandOverBytes);
        const HandOverDecoding decoding = DecodeHandOver(bytes);
        ASSERT_EQ(decoding.kind, HandOverDecoding::Complete);
        EXPECT_EQ(decoding.record.commandLine, record.commandLine.substr(0, MaxHandOverBytes / 2));
    }
}

}  // namespace
