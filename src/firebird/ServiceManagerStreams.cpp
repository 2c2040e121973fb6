// The streams of ServiceManager: a backup's bytes to this machine, a restore's bytes from it.
#include "firebird/ClientHandles.h"
#include "firebird/Error.h"
#include "firebird/ServerSilence.h"
#include "firebird/ServiceManager.h"
#include "firebird/StreamQuery.h"

#include <algorithm>
#include <utility>

namespace fb {

// Gives one query's worth of bytes. True with an empty chunk means that the server was quiet, not
// that the backup is over, so callers read on until false.
bool ServiceManager::readBackupChunk(std::string& chunk)
{
    chunk.clear();
    if (m_endOfOutput)
        return false;
    requireAttached();
    static const std::string kSendItems = stream::timeoutItems(stream::kQuietSeconds);
    const std::string receiveItems =
        stream::backupDataItems(m_stream.quiet ? 1 : stream::kBackupItemsPerRead);
    std::string reply(stream::kLargestReply, '\0');
    queryStream(kSendItems, receiveItems, reply);
    // The parser appends, which is why chunk is cleared at the top.
    const stream::DataReply read = stream::parseDataReply(reply, chunk);
    m_stream.quiet = read.quiet;
    m_endOfOutput = read.end;
    // The last bytes and the end can come in one reply: 500 bytes and then the end return true
    // here, and the next call returns false at the flag.
    return !read.end || !chunk.empty();
}

// Each query sends what the previous reply asked for and brings back a line and a new count. The
// first query after a start sends nothing, as asked is still 0.
std::string ServiceManager::nextLineFeeding(const BackupSource& source)
{
    if (m_endOfOutput)
        return {};
    requireAttached();
    static const std::string kReceiveItems = stream::restoreItems();
    std::string reply(stream::kLargestReply, '\0');
    for (;;) {
        queryStream(takeAskedBytes(source), kReceiveItems, reply);
        stream::RestoreReply read = stream::parseRestoreReply(reply);
        // Kept in the member because a line may be returned before the bytes are sent; the next
        // call's first query then delivers them.
        m_stream.asked = read.asked;
        if (read.endOfOutput) {
            m_endOfOutput = true;
            return {};
        }
        // No line and no end means that the restore is still working or wants bytes, so the loop
        // queries again.
        if (!read.line.empty())
            return std::move(read.line);
    }
}

void ServiceManager::queryStream(
    const std::string& sendItems, const std::string& receiveItems, std::string& reply)
{
    const auto sendLength = lengthArgument<unsigned short>(sendItems, "Service query");
    const auto receiveLength = lengthArgument<unsigned short>(receiveItems, "Service query items");
    const auto replyLength = lengthArgument<unsigned short>(reply, "Service reply");
    // A stream's queries come back within the query's own timeout while the server lives, so a
    // fresh attach that answers shows it alive as for any other read.
    const AwaitedAnswer awaited(m_attachment->freshAttachAnswers());
    Status status;
    m_attachment->library().serviceQuery(status.get(), m_attachment->get(), nullptr, sendLength,
        sendLength == 0 ? nullptr : sendItems.data(), receiveLength, receiveItems.data(),
        replyLength, reply.data());
    detachIfRefused(status, awaited);
}

std::string ServiceManager::takeAskedBytes(const BackupSource& source)
{
    if (m_stream.asked == 0)
        return {};
    // An ask for 100000 bytes is met with at most 65531. The difference is not remembered, since
    // the next reply sets the count anew.
    const std::size_t room = std::min<std::size_t>(m_stream.asked, stream::kLargestSend);
    std::string bytes(room, '\0');
    std::size_t count = 0;
    // Once the source has returned 0 it is not called again; a further ask is answered with an
    // item of no bytes.
    if (!m_stream.sourceEnded) {
        try {
            count = source(bytes.data(), room);
        } catch (...) {
            // A restore whose source failed cannot be fed further, so the attachment is given up
            // before the source's own exception goes on to the caller.
            m_attachment.reset();
            throw;
        }
        if (count > room) {
            m_attachment.reset();
            throw Error(kSourceOverfilled);
        }
        m_stream.sourceEnded = count == 0;
    }
    bytes.resize(count);
    m_stream.asked = 0;
    return stream::stdinItems(bytes);
}

} // namespace fb
