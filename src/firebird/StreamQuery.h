#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The isc_service_query blocks of the two streams a service manager keeps with its client: the
// bytes of a backup whose file is named "stdout", sent to the client, and those of a restore
// whose file is named "stdin", taken from it (Firebird's doc/README.services_extension).
namespace fb::stream {

// The reply buffer of isc_service_query is sized by an unsigned short.
inline constexpr std::size_t kLargestReply = 65535;
// The send block is sized by an unsigned short too, and besides the bytes it holds their item,
// its two-byte length and isc_info_end.
inline constexpr std::size_t kLargestSend = kLargestReply - 4;

// Items per read of a backup's bytes. One isc_info_svc_to_eof item brings whatever the server's
// output buffer holds when its backup thread writes faster than the client reads, and that
// buffer holds 1023 bytes (Firebird 3.0): on a busy machine one item a query comes back with
// 1 to 3 KB. Each further item of the same query takes what the thread wrote meanwhile, so 64
// of them fill the reply even at 1023 bytes each.
inline constexpr std::size_t kBackupItemsPerRead = 64;
// How long each item waits for bytes while the server has none: the server counts whole
// seconds, so an item ends 1 to 2 seconds into a quiet spell.
inline constexpr std::uint32_t kQuietSeconds = 1;

// isc_info_svc_timeout with its four-byte value, then isc_info_end.
std::string timeoutItems(std::uint32_t seconds);
// isc_info_svc_line with the bytes for the server's restore, then isc_info_end. Refuses more
// than kLargestSend bytes.
std::string stdinItems(std::string_view bytes);

// isc_info_svc_to_eof, count times.
std::string backupDataItems(std::size_t count);
// isc_info_svc_line, then isc_info_svc_stdin: the next output line and how many bytes the
// restore asks for.
std::string restoreItems();

struct DataReply {
    // The server has sent the whole backup.
    bool end = false;
    // An item waited its whole timeout: the server had nothing to send.
    bool quiet = false;
};

// Reads the reply to backupDataItems: appends each item's bytes to data. An item is
// isc_info_svc_to_eof, a two-byte little-endian length and the bytes, then maybe one of
// isc_info_truncated (more to come), isc_info_data_not_ready or isc_info_svc_timeout; an item
// that finds no room left is a lone isc_info_truncated. The reply ends with isc_info_end, or
// without it when it fills the buffer. An item of no bytes that is followed by neither
// isc_info_data_not_ready nor isc_info_svc_timeout is the end of the stream. Throws
// Error(kUnexpectedOutput) for anything else, a reply without any item included.
DataReply parseDataReply(std::string_view reply, std::string& data);

struct RestoreReply {
    std::string line; // empty while the server has no whole line to give
    std::uint32_t asked = 0; // bytes the restore asks for next
    bool endOfOutput = false; // the restore has ended
};

// Reads the reply to restoreItems: isc_info_svc_line with its text and maybe
// isc_info_data_not_ready or isc_info_svc_timeout after it, isc_info_svc_stdin with a four-byte
// little-endian count, isc_info_end. A line of no bytes with no flag after it, while nothing is
// asked for, is the end of the restore's output. Throws Error(kUnexpectedOutput) for anything
// else.
RestoreReply parseRestoreReply(std::string_view reply);

} // namespace fb::stream
