/*
 * Pins down, without a server, the bytes that a streamed backup or restore exchanges with the
 * Firebird service. Requests are compared byte for byte with what the item builders return.
 * Replies are written by hand and given to parseDataReply for a backup or parseRestoreReply for a
 * restore. Each parser has one test for the replies it must understand and one for those it must
 * refuse, all with the same message.
 */
#include "firebird/StreamQuery.h"

#include "Bytes.h"
#include "ExpectError.h"

#include <gtest/gtest.h>

#include <string>

using namespace fb::stream;

namespace {

// A reply as it sits in its buffer: what the server wrote, then what the buffer held before.
std::string inBuffer(const std::string& reply)
{
    // 0xcc is no item the parsers know, so one that read on past the end byte 1 would fail instead
    // of passing by luck. Replies built without this filler end exactly where their buffer does.
    return reply + std::string(64, '\xcc');
}

TEST(StreamQueryTest, SendsTheTimeoutAndTheRestoresBytesAsItems)
{
    // Tag 64, the length 4 in two bytes, the value in four, then the end byte 1. Numbers go low
    // byte first, so 0x01020304 is sent as 4, 3, 2, 1.
    EXPECT_EQ(timeoutItems(1), bytes({64, 4, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(timeoutItems(0x01020304), bytes({64, 4, 0, 4, 3, 2, 1, 1}));
    EXPECT_EQ(stdinItems("gbk"), bytes({62, 3, 0}) + "gbk" + bytes({1}));
    EXPECT_EQ(stdinItems(""), bytes({62, 0, 0, 1}));
    // The length bytes 0xfb, 0xff are 65531. With the tag, two length bytes and the end byte that
    // makes 65535 in all, so one byte more must be refused, not cut or wrapped.
    const std::string largest(kLargestSend, '\x01');
    EXPECT_EQ(stdinItems(largest), bytes({62, 0xfb, 0xff}) + largest + bytes({1}));
    EXPECT_EQ(stdinItems(largest).size(), 65535u);
    expectRefusal([&] { stdinItems(largest + "x"); }, "Restore data too long");

    EXPECT_EQ(backupDataItems(3), bytes({63, 63, 63}));
    EXPECT_EQ(restoreItems(), bytes({62, 78}));
}

TEST(StreamQueryTest, ReadsTheBackupsBytesFromEveryItemToTheEndOfTheStream)
{
    // Bytes that look like the reply's own tags are the file's.
    const std::string tagLike = bytes({1, 2, 4, 63, 64, 0});
    const struct {
        const char* name;
        std::string reply;
        std::string data;
        // Set by an item of length 0 with neither 4 nor 64 after it. An item that carries bytes
        // never sets it here, even when no flag follows.
        bool end;
        // Set when 64 follows an empty item; a 4 there only means that nothing has come yet.
        bool quiet;
    } cases[] = {
        {"one item, more to come", inBuffer(bytes({63, 3, 0}) + "abc" + bytes({2, 1})), "abc",
            false, false},
        {"items that fill the buffer: a lone truncated, no end byte",
            bytes({63, 2, 0}) + "ab" + bytes({2, 63, 1, 0}) + "c" + bytes({2, 2}), "abc", false,
            false},
        {"the file's last bytes, then the end",
            inBuffer(bytes({63, 2, 0}) + "yz" + bytes({63, 0, 0, 63, 0, 0, 1})), "yz", true, false},
        {"the end alone", inBuffer(bytes({63, 0, 0, 1})), "", true, false},
        {"the end in a reply without room for the next item", bytes({63, 0, 0, 2}), "", true,
            false},
        {"bytes without a flag: the server has ended, its buffer has not",
            inBuffer(bytes({63, 2, 0}) + "ab" + bytes({1})), "ab", false, false},
        {"nothing yet", inBuffer(bytes({63, 0, 0, 4, 1})), "", false, false},
        {"quiet", inBuffer(bytes({63, 0, 0, 64, 1})), "", false, true},
        {"bytes, then quiet", inBuffer(bytes({63, 1, 0}) + "a" + bytes({64, 63, 0, 0, 64, 1})), "a",
            false, true},
        {"bytes like tags", inBuffer(bytes({63, 6, 0}) + tagLike + bytes({2, 1})), tagLike, false,
            false},
        {"two-byte length",
            inBuffer(bytes({63, 0x00, 0x01}) + std::string(256, 'L') + bytes({2, 1})),
            std::string(256, 'L'), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text already there must survive, since parseDataReply appends to the caller's
        // string.
        std::string data = "kept:";
        const DataReply read = parseDataReply(c.reply, data);
        EXPECT_EQ(data, "kept:" + c.data);
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(read.quiet, c.quiet);
    }
}

TEST(StreamQueryTest, RefusesABackupReplyOfAnyOtherShape)
{
    // A good first item does not save a reply: the one that brings "a" and then the restore's item
    // 78 is refused as well.
    const std::string cases[] = {
        "",
        bytes({1}), // no item at all
        bytes({63}),
        bytes({63, 5}),
        bytes({63, 5, 0}) + "abc", // length past the reply
        inBuffer(bytes({62, 0, 0, 1})), // a line
        inBuffer(bytes({63, 1, 0}) + "a" + bytes({78, 0, 0, 0, 0, 1})),
        inBuffer(bytes({0xcc})),
    };
    for (const std::string& reply : cases) {
        // The size counts the filler too: {62, 0, 0, 1} in its buffer is reported as 68 bytes.
        SCOPED_TRACE("a reply of " + std::to_string(reply.size()) + " bytes");
        std::string data;
        expectRefusal([&] { parseDataReply(reply, data); }, "Unexpected Output buffer value");
    }
}

TEST(StreamQueryTest, ReadsTheRestoresLineAndAsk)
{
    // Item 78 has no length before its value, just a count of four bytes, low byte first. A count
    // of 0 asks for nothing.
    const std::string noAsk = bytes({78, 0, 0, 0, 0});
    const struct {
        const char* name;
        std::string reply;
        std::string line;
        // {0, 0, 4, 0} is 4 * 65536 = 262144, so one ask can want more than a single stdinItems
        // may carry.
        std::uint32_t asked;
        // Several replies here have an empty line, but only the one without a 4 or 64 after it
        // ends the output.
        bool end;
    } cases[] = {
        {"asks for bytes", inBuffer(bytes({62, 0, 0, 4, 78, 0, 0, 4, 0, 1})), "", 262144, false},
        {"a line", inBuffer(bytes({62, 5, 0}) + "gbak:" + noAsk + bytes({1})), "gbak:", 0, false},
        {"a line and an ask", inBuffer(bytes({62, 1, 0}) + "x" + bytes({78, 0xff, 0xff, 0, 0, 1})),
            "x", 65535, false},
        {"the items the other way round", inBuffer(bytes({78, 1, 0, 0, 0, 62, 0, 0, 4, 1})), "", 1,
            false},
        {"nothing yet", inBuffer(bytes({62, 0, 0, 4}) + noAsk + bytes({1})), "", 0, false},
        {"quiet", inBuffer(bytes({62, 0, 0, 64}) + noAsk + bytes({1})), "", 0, false},
        {"the end", inBuffer(bytes({62, 0, 0}) + noAsk + bytes({1})), "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RestoreReply read = parseRestoreReply(c.reply);
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.asked, c.asked);
        EXPECT_EQ(read.endOfOutput, c.end);
    }
}

TEST(StreamQueryTest, RefusesARestoreReplyOfAnyOtherShape)
{
    // A restore's reply needs both its line and its ask, then the end byte. The flag 2 that a
    // backup's reply may carry is refused here. In the short count, four bytes would take in the
    // end byte and one 0xcc, leaving another 0xcc where the end byte belongs.
    const std::string cases[] = {
        "", bytes({1}), inBuffer(bytes({62, 0, 0, 1})), // no ask
        inBuffer(bytes({78, 0, 0, 0, 0, 1})), // no line
        bytes({62, 0, 0, 78, 0, 0, 0, 0}), // no end byte
        inBuffer(bytes({62, 0, 0, 78, 0, 0, 1})), // a short count
        inBuffer(bytes({62, 9, 0}) + "abc"), // length past the reply
        inBuffer(bytes({62, 0, 0, 2, 78, 0, 0, 0, 0, 1})), // truncated
        inBuffer(bytes({63, 0, 0, 78, 0, 0, 0, 0, 1})), // backup bytes
    };
    for (const std::string& reply : cases) {
        SCOPED_TRACE("a reply of " + std::to_string(reply.size()) + " bytes");
        expectRefusal([&] { parseRestoreReply(reply); }, "Unexpected Output buffer value");
    }
}

} // namespace
