#pragma once

#include "firebird/Service.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace fb {

// Puts at most capacity bytes of a backup file at buffer and returns how many it put; 0 once the
// file has no more.
using BackupSource = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// The refusal of a source that puts more bytes than it was given room for.
inline constexpr char kSourceOverfilled[] =
    "The backup's source gave more bytes than the server asked for";

// A service manager component that also carries a backup's bytes between the server and this
// machine: a backup started with the file "stdout" sends them here, a restore started with the
// file "stdin" takes them from here (blocks::streamedBackupRequest, streamedRestoreRequest).
class StreamingService : public Service {
public:
    // The next bytes of a backup to "stdout", in place of chunk's contents. Returns false, with
    // chunk empty, once the server has ended the stream; that sets the end-of-output flag, after
    // which it returns false without asking the server. While the stream goes on a chunk may be
    // empty: the server had nothing to send for a second or two, and the caller has its turn
    // all the same (a stall that starts right after a run of full reads holds a read for up to
    // about a minute).
    // Throws Error(kServiceNotAttached) when detached; a read the server refuses (a database it
    // cannot read, a lost connection) throws Error with the client library's text and leaves it
    // detached; a malformed reply throws Error(kUnexpectedOutput) and leaves it attached.
    // Detaching ends the server's backup.
    virtual bool readBackupChunk(std::string& chunk) = 0;

    // nextLine() of a restore from "stdin": whenever the server asks for the backup's bytes on
    // the way, it takes at most as many from source as were asked for and sends them; after
    // source has said the file has no more, it is not called again and the server is told so
    // at each ask. When source throws, or puts more than it was given room for, the service is
    // detached, so that the server's restore stops waiting, and the exception goes on
    // (Error(kSourceOverfilled) for the latter).
    virtual std::string nextLineFeeding(const BackupSource& source) = 0;
};

// Reads a started backup stream to its end, each chunk given to sink as it comes, an empty one
// now and then while the server is quiet. When sink throws, the service is detached, ending the
// server's backup, and the exception goes on.
void readBackupStream(
    StreamingService& service, const std::function<void(std::string_view chunk)>& sink);

} // namespace fb
