/*
 * Builds the item blocks for the queries of the backup and restore streams, and takes their
 * replies apart. Both parsers walk a reply through a ReplyReader, whose length check turns a reply
 * that breaks off inside an item into Error(kUnexpectedOutput). Nothing is kept between calls: the
 * caller carries quiet, asked and the end over to its next query.
 */
#include "firebird/StreamQuery.h"

#include "firebird/Error.h"
#include "firebird/ServiceReply.h"

#include <ibase.h>

namespace fb::stream {
namespace {

// Lowest byte first: 300 with a count of 2 appends 2C 01. Bits above the given count of bytes are
// dropped.
void appendLittleEndian(std::string& block, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        block += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Walks a reply item by item; every step that would run past the reply is refused.
class ReplyReader {
public:
    explicit ReplyReader(std::string_view reply)
        : m_reply(reply)
    {
    }

    bool atEnd() const { return m_at >= m_reply.size(); }
    // Does no length check of its own, so atEnd() must have been found false first.
    unsigned char peek() const { return byteAt(m_at); }
    unsigned char take()
    {
        require(1);
        return byteAt(m_at++);
    }
    std::uint32_t number(int count)
    {
        require(static_cast<std::size_t>(count));
        std::uint32_t value = 0;
        // The cast comes before the shift, so a high fourth byte is not shifted into the sign of
        // an int. The value holds four bytes at most.
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint32_t>(byteAt(m_at + i)) << (8 * i);
        m_at += static_cast<std::size_t>(count);
        return value;
    }
    std::string_view text(std::size_t length)
    {
        require(length);
        const std::string_view piece = m_reply.substr(m_at, length);
        m_at += length;
        return piece;
    }
    // The flag an item may carry after its bytes, taken when there is one; 0 otherwise.
    unsigned char flag()
    {
        if (atEnd())
            return 0;
        // Any other byte is left in place for the caller's next take(), as it belongs to the next
        // item or ends the reply.
        const unsigned char next = peek();
        if (next == isc_info_data_not_ready || next == isc_info_svc_timeout)
            return take();
        return 0;
    }

private:
    unsigned char byteAt(std::size_t index) const
    {
        return static_cast<unsigned char>(m_reply[index]);
    }
    void require(std::size_t count) const
    {
        // The subtraction cannot wrap, because m_at moves forward only after this check has passed
        // and so never exceeds the size.
        if (m_reply.size() - m_at < count)
            throw Error(kUnexpectedOutput);
    }

    // A view, not a copy: the reply's buffer must outlive the reader and the pieces text()
    // returns.
    std::string_view m_reply;
    std::size_t m_at = 0;
};

} // namespace

std::string timeoutItems(std::uint32_t seconds)
{
    std::string block{isc_info_svc_timeout};
    appendLittleEndian(block, 4, 2);
    appendLittleEndian(block, seconds, 4);
    block += static_cast<char>(isc_info_end);
    return block;
}

std::string stdinItems(std::string_view bytes)
{
    // At the limit the block is 65531 + 4 = 65535 bytes, the most an unsigned short length can
    // state.
    if (bytes.size() > kLargestSend)
        throw Error("Restore data too long");
    std::string block{isc_info_svc_line};
    appendLittleEndian(block, static_cast<std::uint32_t>(bytes.size()), 2);
    block += bytes;
    block += static_cast<char>(isc_info_end);
    return block;
}

std::string backupDataItems(std::size_t count)
{
    return std::string(count, static_cast<char>(isc_info_svc_to_eof));
}

std::string restoreItems()
{
    return {isc_info_svc_line, isc_info_svc_stdin};
}

// Bytes of items already read stay in data when a later item is refused.
DataReply parseDataReply(std::string_view reply, std::string& data)
{
    DataReply result;
    bool itemSeen = false;
    ReplyReader reader(reply);
    // A reply that fills its buffer has no isc_info_end, so running out between two items ends the
    // walk as well.
    while (!reader.atEnd() && reader.peek() != isc_info_end) {
        switch (reader.take()) {
        case isc_info_svc_to_eof: {
            itemSeen = true;
            const std::string_view bytes = reader.text(reader.number(2));
            data += bytes;
            const unsigned char flag = reader.flag();
            // Stays set once any item has timed out: 1023 bytes and then an empty item with a
            // timeout give quiet, but not end.
            result.quiet = result.quiet || flag == isc_info_svc_timeout;
            if (bytes.empty() && flag == 0)
                result.end = true;
            break;
        }
        // Carries no bytes and does not count as an item seen, so a reply of nothing else is
        // refused below.
        case isc_info_truncated:
            break;
        default:
            throw Error(kUnexpectedOutput);
        }
    }
    if (!itemSeen)
        throw Error(kUnexpectedOutput);
    return result;
}

RestoreReply parseRestoreReply(std::string_view reply)
{
    RestoreReply result;
    bool lineSeen = false;
    bool stillRunning = false;
    bool askedSeen = false;
    ReplyReader reader(reply);
    // There is no atEnd() test here: a reply without isc_info_end runs into take(), which throws.
    for (;;) {
        switch (reader.take()) {
        case isc_info_svc_line:
            result.line = std::string(reader.text(reader.number(2)));
            // Either flag after the line means that the output goes on, even when the line itself
            // is empty.
            stillRunning = reader.flag() != 0;
            lineSeen = true;
            break;
        case isc_info_svc_stdin:
            result.asked = reader.number(4);
            askedSeen = true;
            break;
        case isc_info_end:
            if (!lineSeen || !askedSeen)
                throw Error(kUnexpectedOutput);
            // An empty line without a flag is not the end while bytes are wanted: with asked at
            // 4096 the caller has to feed the restore first.
            result.endOfOutput = result.line.empty() && !stillRunning && result.asked == 0;
            return result;
        default:
            throw Error(kUnexpectedOutput);
        }
    }
}

} // namespace fb::stream
