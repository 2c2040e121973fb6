#pragma once

#include <string>
#include <vector>

// Byte blocks sent to the client library. Every builder throws Error before anything is sent
// when a value does not fit its length field (one byte for credentials and DPB items, two bytes
// for request strings), rather than send a truncated request.
namespace fb::blocks {

// Service attach block: isc_spb_version, isc_spb_current_version, then isc_spb_user_name and
// isc_spb_password (one-byte lengths) from the "user_name=" / "password=" lines.
// With loopbackProvider, isc_spb_config "Providers=Loopback" follows, so a Local attach reaches
// the server on this machine instead of an engine inside our process.
std::string serviceAttach(const std::vector<std::string>& paramLines, bool loopbackProvider);

// isc_action_svc_backup, isc_spb_dbname, isc_spb_options 0, isc_spb_bkp_file.
std::string backupRequest(const std::string& databaseName, const std::string& backupFile);

struct RestoreRequest {
    std::string backupFile;   // trimmed-empty gives no item
    std::string databaseFile; // trimmed-empty gives no item
    unsigned options = 0x3000; // isc_spb_res_replace | isc_spb_res_create
    bool verbose = false;
    int pageSize = 4096;       // sent when > 0
    int pageBuffers = 0;       // sent when > 0
};
std::string restoreRequest(const RestoreRequest& request);

// isc_dpb_version1, then one item per line (user_name 28, password 29, lc_ctype 48), each line
// trimmed of blanks and control characters at both ends, the value after the first "=".
std::string databaseAttach(const std::vector<std::string>& paramLines);

// isc_tpb_version3 followed by the items of "write", "nowait", "concurrency", ... in order.
std::string transactionBlock(const std::vector<std::string>& params);

} // namespace fb::blocks
