/*
 * Packs attach options, service requests and transaction options into the tagged byte strings the
 * Firebird client takes. Each block starts with its version or action bytes, and the append
 * helpers add the items that carry data, with a one-byte length, a two-byte length or, for a
 * request's integers, none. The streamed and trial requests fill in fixed names or options and end
 * up in backupRequest() or restoreRequest(). Calls share nothing but constant tag tables, and a
 * refusal throws, so no partial block is returned.
 */
#include "firebird/ParameterBlocks.h"

#include "firebird/Error.h"

#include <algorithm>
#include <cstdint>
#include <ibase.h>
#include <limits>
#include <map>

namespace fb::blocks {
namespace {

constexpr std::size_t kMaxByteLength = std::numeric_limits<std::uint8_t>::max();
constexpr std::size_t kMaxWordLength = std::numeric_limits<std::uint16_t>::max();
// Firebird 3 names are at most 31 bytes, and a longer user name in an attach block makes the
// 3.0 server process end, taking every other user's connection with it.
constexpr std::size_t kMaxUserNameLength = 31;
// The server writes the database name into the backup with a one-byte length: a longer one is
// cut, and the backup then cannot be restored although the server reports success.
constexpr std::size_t kMaxBackupDatabaseNameLength = 255;

// Without the cast, a byte of 0x80 or more would be negative where char is signed, and trimming
// would eat into UTF-8 text.
bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

struct ParamLine {
    std::string name; // lower case
    std::string value;
};

// "name=value": the value is everything after the first "=", further "=" included. The line
// itself is never quoted in a message, since it may be a password.
ParamLine splitParamLine(const std::string& line)
{
    // "password=a=b" gives the name "password" and the value "a=b". A line starting with "=" gives
    // an empty name, which tagFor() then refuses.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        throw Error("Parameter line without \"=\"");
    return {lowerAscii(line.substr(0, equals)), line.substr(equals + 1)};
}

char tagFor(const std::map<std::string, char>& tags, const ParamLine& line, const char* kind)
{
    const auto tag = tags.find(line.name);
    if (tag == tags.end())
        throw Error(std::string("Unknown ") + kind + " parameter: " + line.name);
    return tag->second;
}

void appendByteString(std::string& block, char tag, const std::string& value,
    const std::string& what, std::size_t maxLength = kMaxByteLength)
{
    // Checked before the cast below: a size of 256 would otherwise be written as length 0, and the
    // value's bytes would be read as further items.
    if (value.size() > maxLength)
        throw Error("Parameter too long: " + what);
    block += tag;
    block += static_cast<char>(value.size());
    block += value;
}

void appendWordString(std::string& block, char tag, const std::string& value,
    const std::string& what, std::size_t maxLength = kMaxWordLength)
{
    if (value.size() > maxLength)
        throw Error("Parameter too long: " + what);
    block += tag;
    // Low byte first: a length of 300 (0x012C) goes out as 0x2C, 0x01.
    block += static_cast<char>(value.size() & 0xff);
    block += static_cast<char>((value.size() >> 8) & 0xff);
    block += value;
}

// Writes no length byte, as the request items it serves have a fixed width of four bytes: 4096
// (0x1000) becomes 00 10 00 00 after the tag.
void appendInteger(std::string& block, char tag, std::uint32_t value)
{
    block += tag;
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char>((value >> shift) & 0xff);
}

// An integer item of an attach block: the tag, a one-byte length of 4, the value little-endian.
void appendConnectTimeout(std::string& block, char tag, std::chrono::seconds timeout)
{
    // Zero or less gives no item, which leaves the client library's own timeout in force.
    if (timeout.count() <= 0)
        return;
    // Capped at 2147483647, so the value stays positive when read as a signed 32-bit integer.
    const auto seconds = static_cast<std::uint32_t>(
        std::min<long long>(timeout.count(), std::numeric_limits<std::int32_t>::max()));
    block += tag;
    block += static_cast<char>(4);
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char>((seconds >> shift) & 0xff);
}

void appendPathUnlessBlank(
    std::string& block, char tag, const std::string& path, const std::string& what)
{
    const std::string value = trimmed(path);
    if (!value.empty())
        appendWordString(block, tag, value, what);
}

// The name is already in lower case here, so "USER_NAME=" falls under the shorter limit too. A
// login of 31 bytes goes through, one of 32 is refused.
std::size_t maxValueLength(const ParamLine& line)
{
    return line.name == "user_name" ? kMaxUserNameLength : kMaxByteLength;
}

} // namespace

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string serviceAttach(const std::vector<std::string>& paramLines, bool loopbackProvider,
    std::chrono::seconds connectTimeout)
{
    static const std::map<std::string, char> kTags = {
        {"user_name", isc_spb_user_name},
        {"password", isc_spb_password},
    };
    // The braces make a string of these two bytes; parentheses would take them as a count and a
    // fill character.
    std::string block{isc_spb_version, isc_spb_current_version};
    for (const std::string& text : paramLines) {
        // Unlike in databaseAttach(), the line is split untrimmed: blanks at the end of a password
        // are kept, and a blank before the name makes the name unknown.
        const ParamLine line = splitParamLine(text);
        appendByteString(
            block, tagFor(kTags, line, "service"), line.value, line.name, maxValueLength(line));
    }
    if (loopbackProvider)
        appendByteString(block, isc_spb_config, "Providers=Loopback", "config");
    appendConnectTimeout(block, isc_spb_connect_timeout, connectTimeout);
    return block;
}

std::string backupRequest(const std::string& databaseName, const std::string& backupFile)
{
    std::string block{isc_action_svc_backup};
    // Both names go out as given, neither trimmed nor tested for being empty. The database name is
    // held to 255 bytes, although its length field could express 65535.
    appendWordString(
        block, isc_spb_dbname, databaseName, "database name", kMaxBackupDatabaseNameLength);
    appendInteger(block, isc_spb_options, 0);
    appendWordString(block, isc_spb_bkp_file, backupFile, "backup file");
    return block;
}

std::string restoreRequest(const RestoreRequest& request)
{
    std::string block{isc_action_svc_restore};
    appendInteger(block, isc_spb_options, request.options);
    if (request.verbose)
        block += static_cast<char>(isc_spb_verbose);
    // Tested before the cast, as a negative number would turn into a huge unsigned one.
    if (request.pageSize > 0)
        appendInteger(block, isc_spb_res_page_size, static_cast<std::uint32_t>(request.pageSize));
    if (request.pageBuffers > 0)
        appendInteger(block, isc_spb_res_buffers, static_cast<std::uint32_t>(request.pageBuffers));
    appendPathUnlessBlank(block, isc_spb_bkp_file, request.backupFile, "backup file");
    appendPathUnlessBlank(block, isc_spb_dbname, request.databaseFile, "database file");
    return block;
}

std::string trialRestoreRequest(const std::string& backupFile, const std::string& scratchDatabase)
{
    // restoreRequest() would just leave out a blank path, so it has to be caught here.
    if (trimmed(backupFile).empty() || trimmed(scratchDatabase).empty())
        throw Error("A trial restore needs a backup file and a scratch database");
    RestoreRequest request;
    request.backupFile = backupFile;
    request.databaseFile = scratchDatabase;
    request.options = isc_spb_res_create;
    request.verbose = true;
    // Overrides the default of 4096 in RestoreRequest, so that restoreRequest() writes no page
    // size item.
    request.pageSize = 0;
    return restoreRequest(request);
}

std::string streamedBackupRequest(const std::string& databaseName)
{
    return backupRequest(databaseName, kBackupToClient);
}

std::string streamedRestoreRequest(const RestoreRequest& request)
{
    if (!request.backupFile.empty())
        throw Error("A restore from the client names no backup file");
    RestoreRequest fromClient = request;
    fromClient.backupFile = kRestoreFromClient;
    return restoreRequest(fromClient);
}

std::string streamedTrialRestoreRequest(const std::string& scratchDatabase)
{
    return trialRestoreRequest(kRestoreFromClient, scratchDatabase);
}

// Walks the items instead of searching for the byte, since the verbose value can also occur inside
// a path or a number. A restore request has the options tag at 1 and its value at 2 to 5; the byte
// at 6 is the verbose flag, if asked for. An unknown tag gives false, because the width of its
// data cannot be told and the walk cannot go on.
bool asksVerboseOutput(const std::string& request)
{
    // After the action, each item as the builders write it: a flag, a four-byte integer, or a
    // text after its two-byte length.
    std::size_t at = 1;
    while (at < request.size()) {
        switch (static_cast<unsigned char>(request[at++])) {
        case isc_spb_verbose:
            return true;
        case isc_spb_options:
        case isc_spb_res_page_size:
        case isc_spb_res_buffers:
            at += 4;
            break;
        case isc_spb_dbname:
        case isc_spb_bkp_file:
            if (at + 2 > request.size())
                return false;
            // A path of 20 bytes moves the position by 22. A length that runs past the end of the
            // request just ends the loop.
            at += 2
                + (static_cast<unsigned char>(request[at])
                    | (static_cast<unsigned char>(request[at + 1]) << 8));
            break;
        default:
            return false;
        }
    }
    return false;
}

std::string validationRequest(const std::string& databaseFile)
{
    std::string block{isc_action_svc_repair};
    appendWordString(block, isc_spb_dbname, databaseFile, "database file");
    appendInteger(block, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    return block;
}

std::string databaseAttach(
    const std::vector<std::string>& paramLines, std::chrono::seconds connectTimeout)
{
    static const std::map<std::string, char> kTags = {
        {"user_name", isc_dpb_user_name},
        {"password", isc_dpb_password},
        {"lc_ctype", isc_dpb_lc_ctype},
    };
    std::string block{isc_dpb_version1};
    for (const std::string& text : paramLines) {
        // For "user_name= x " the trim removes the last blank and the value is " x". A blank
        // before the "=" stays in the name, which is then unknown.
        const ParamLine line = splitParamLine(trimmed(text));
        appendByteString(
            block, tagFor(kTags, line, "connection"), line.value, line.name, maxValueLength(line));
    }
    appendConnectTimeout(block, isc_dpb_connect_timeout, connectTimeout);
    return block;
}

std::string transactionBlock(const std::vector<std::string>& params)
{
    static const std::map<std::string, char> kTags = {
        {"consistency", isc_tpb_consistency},
        {"concurrency", isc_tpb_concurrency},
        {"read_committed", isc_tpb_read_committed},
        {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version},
        {"wait", isc_tpb_wait},
        {"nowait", isc_tpb_nowait},
        {"read", isc_tpb_read},
        {"write", isc_tpb_write},
    };
    std::string block{isc_tpb_version3};
    for (const std::string& param : params) {
        // Names are compared as written, so "WRITE" is refused. Each item is one byte without a
        // length, and an empty list gives the version byte alone.
        const auto tag = kTags.find(param);
        if (tag == kTags.end())
            throw Error("Unknown transaction parameter: " + param);
        block += tag->second;
    }
    return block;
}

} // namespace fb::blocks
