/*
 * Feeds hand-built byte strings to fb::parseLineReply and checks the line it extracts, or that it
 * refuses the reply. A good reply is the item byte 0x3e, a two-byte length with the low byte
 * first, that many bytes of text and the end byte 1; a length of zero means the end of the output.
 */
#include "firebird/ServiceReply.h"

#include "Bytes.h"
#include "ExpectError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A reply as it sits in the 32000-byte buffer: the item, then whatever the buffer held before.
std::string inBuffer(const std::string& reply)
{
    std::string buffer(32000, '\xcc');
    buffer.replace(0, reply.size(), reply);
    return buffer;
}

TEST(LineReplyTest, ReadsOneLineOrTheEndOfOutput)
{
    const std::string cyrillic = "\xd0\x9e\xd0\xba ";
    // 1023 is 0x03ff and is sent as ff 03: 255 + 3 * 256 = 1023. A parser that read only the first
    // length byte would stop at 255.
    const std::string longLine(1023, 'L');
    const struct {
        const char* name;
        std::string reply;
        std::string text;
        bool end;
    } cases[] = {
        {"line", inBuffer(bytes({0x3e, 5, 0}) + "gbak:" + bytes({1})), "gbak:", false},
        {"end of output", inBuffer(bytes({0x3e, 0, 0, 1})), "", true},
        {"end of output, exact size", bytes({0x3e, 0, 0, 1}), "", true},
        {"8-bit text as sent", inBuffer(bytes({0x3e, 5, 0}) + cyrillic + bytes({1})), cyrillic,
            false},
        {"two-byte length", inBuffer(bytes({0x3e, 0xff, 0x03}) + longLine + bytes({1})), longLine,
            false},
        {"line filling the reply exactly", bytes({0x3e, 2, 0}) + "ab" + bytes({1}), "ab", false},
    };
    for (const auto& c : cases) {
        const fb::OutputLine line = fb::parseLineReply(c.reply);
        EXPECT_EQ(line.text, c.text) << c.name;
        EXPECT_EQ(line.endOfOutput, c.end) << c.name;
    }
}

TEST(LineReplyTest, RefusesAnythingElse)
{
    // Cases without inBuffer keep their exact size, which tests the bounds: a length of 10 needs 3
    // + 10 + 1 = 14 bytes, but that reply has only 7.
    const std::string cases[] = {
        "",
        bytes({0x3e}),
        bytes({0x3e, 0}),
        bytes({0x3e, 0, 0}), // no end byte
        bytes({0x3e, 3, 0}) + "abc", // truncated before the end byte
        bytes({0x3e, 10, 0}) + "abc" + bytes({1}), // length past the reply
        inBuffer(bytes({0x3e, 3, 0}) + "abc" + bytes({2})), // isc_info_truncated instead of end
        inBuffer(bytes({0x3e, 0, 0, 0})),
        inBuffer(bytes({1})), // isc_info_end alone
        inBuffer(bytes({2})), // isc_info_truncated
        inBuffer(bytes({0x3f, 0, 0, 1})), // another item
        std::string(32000, '\0'),
    };
    for (const std::string& reply : cases) {
        SCOPED_TRACE("a reply of " + std::to_string(reply.size()) + " bytes");
        expectRefusal([&] { fb::parseLineReply(reply); }, "Unexpected Output buffer value");
    }
}

} // namespace
