#pragma once

#include <chrono>
#include <string>
#include <vector>

// Byte blocks sent to the client library. Every builder throws Error before anything is sent
// when a value does not fit its length field (one byte for credentials and DPB items, two bytes
// for request strings), rather than send a truncated request. Parameter lines are "name=value",
// the value being everything after the first "="; names ignore case, and a line without "=" or
// with a name the block has no item for is refused (the message never quotes the value).
namespace fb::blocks {

// Service attach block: isc_spb_version, isc_spb_current_version, then isc_spb_user_name and
// isc_spb_password (one-byte lengths) from the "user_name=" / "password=" lines, in line order,
// the values as typed.
// With loopbackProvider, isc_spb_config "Providers=Loopback" follows, so a Local attach reaches
// the server on this machine instead of an engine inside our process. A connect timeout above
// zero follows last as isc_spb_connect_timeout: the client library gives up a server that takes
// the connection and does not answer it within that time (its own default is 180 s).
std::string serviceAttach(const std::vector<std::string>& paramLines, bool loopbackProvider,
    std::chrono::seconds connectTimeout = {});

// isc_action_svc_backup, isc_spb_dbname, isc_spb_options 0, isc_spb_bkp_file.
std::string backupRequest(const std::string& databaseName, const std::string& backupFile);

// Blanks and control characters cut from both ends: every byte up to and including the blank.
// The bytes of UTF-8 sequences all lie above it, so a multi-byte character is never cut.
std::string trimmed(const std::string& text);

// isc_action_svc_restore, isc_spb_options, isc_spb_verbose (a lone byte) when verbose,
// isc_spb_res_page_size and isc_spb_res_buffers when above 0, isc_spb_bkp_file, isc_spb_dbname.
// Each path goes trimmed, and one that is empty once trimmed gives no item: the server trims
// them itself, so a check of the local file must look at the trimmed path too.
struct RestoreRequest {
    std::string backupFile;
    std::string databaseFile;
    // isc_spb_res_create alone: the server refuses a target that exists, however it is spelled.
    unsigned options = 0x2000;
    bool verbose = false;
    int pageSize = 4096; // sent when > 0
    int pageBuffers = 0; // sent when > 0
};
std::string restoreRequest(const RestoreRequest& request);

// The trial restore of a verify: the restore request with isc_spb_res_create alone, so the server
// refuses a file that exists rather than replace it; verbose, since only the verbose lines name
// each table's rows and show that the restore reached its end; no page size, so the scratch
// database takes the backup's own. Refuses a backup file or scratch name that is blank.
std::string trialRestoreRequest(const std::string& backupFile, const std::string& scratchDatabase);

// The backup file names that make the server send a backup's bytes to the client, or take a
// restore's bytes from it, instead of a file on its own side.
inline constexpr char kBackupToClient[] = "stdout";
inline constexpr char kRestoreFromClient[] = "stdin";

// backupRequest(databaseName, "stdout"). Without verbose, as the server refuses it here: the
// channel that would carry the lines carries the file.
std::string streamedBackupRequest(const std::string& databaseName);
// restoreRequest with the backup file "stdin". Refuses a request that names a backup file: the
// server would not read it.
std::string streamedRestoreRequest(const RestoreRequest& request);
// trialRestoreRequest("stdin", scratchDatabase).
std::string streamedTrialRestoreRequest(const std::string& scratchDatabase);

// Whether a request of the builders above asks for verbose output: such a service says its first
// line as soon as it has begun (a restore, once it has opened the backup file).
bool asksVerboseOutput(const std::string& request);

// isc_action_svc_repair, isc_spb_dbname, isc_spb_options isc_spb_rpr_validate_db |
// isc_spb_rpr_full: the full validation, system tables, page inventory and record structures
// included, that gfix -v -full makes. Unlike the online validation it needs the database to itself,
// which a scratch database is.
std::string validationRequest(const std::string& databaseFile);

// isc_dpb_version1, then one item per line (user_name 28, password 29, lc_ctype 48), each line
// trimmed of blanks and control characters at both ends, the value after the first "=". So the
// blanks that end a login or password never reach the server, while those after "=" do.
// A connect timeout above zero follows last, as isc_dpb_connect_timeout.
std::string databaseAttach(
    const std::vector<std::string>& paramLines, std::chrono::seconds connectTimeout = {});

// isc_tpb_version3 followed by the items of "write", "nowait", "concurrency", ... in order; also
// "read", "wait", "consistency", "read_committed", "rec_version", "no_rec_version".
std::string transactionBlock(const std::vector<std::string>& params);

} // namespace fb::blocks
