#pragma once

#include "firebird/StreamingService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fb {

class AwaitedAnswer;
class ServiceAttachment;
class Status;

// The address isc_service_attach takes for a protocol and server name: "<server>:service_mgr"
// over TCP, "service_mgr" alone for the server on this machine.
std::string serviceManagerAddress(Protocol protocol, const std::string& serverName);

// The service manager reached through the Firebird client library. Under the program's silence
// limit (ServerSilence.h) every call is watched, and while a start or a read waits, a fresh
// attach to the same server that answers shows the server alive: the start of a validation is
// answered only when the validation is done, the first read of a backup without verbose output
// only when the backup is. Only the first read of a verbose service has no such excuse: its
// first line comes as soon as the service has begun, so a restore that cannot open its backup
// file (a FIFO nobody writes, a hung mount) is given up as a silent server is.
class ServiceManager : public StreamingService {
public:
    // libraryName: kInterBaseClientName, kFirebirdClientName or a library file; loaded at the first
    // attach.
    explicit ServiceManager(std::string libraryName);
    ~ServiceManager() override;
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    void setServerName(const std::string& name) override;
    void setProtocol(Protocol protocol) override;
    void setParams(const std::vector<std::string>& lines) override;

    std::string serverName() const override;
    Protocol protocol() const override;

    // A Local attach asks for the loopback provider, so the server of this machine does the
    // work (and checks the password) rather than an engine inside this process.
    void attach() override;
    void start(const std::string& request) override;
    std::string nextLine() override;
    bool eof() const override;
    bool readBackupChunk(std::string& chunk) override;
    std::string nextLineFeeding(const BackupSource& source) override;

    bool active() const override;
    void detach() override;

private:
    void requireDetached() const;
    void requireAttached() const;
    // How silence is told from a slow answer while waiting: by a fresh attach, except for the
    // first line of verbose output, which waits as long as the server's work before it.
    std::function<bool()> silenceProbe() const;
    // A refused call ends the attachment before the refusal is thrown.
    void detachIfRefused(const Status& status, const AwaitedAnswer& awaited);
    // One isc_service_query of a stream into reply, whose size is the buffer's length.
    void queryStream(
        const std::string& sendItems, const std::string& receiveItems, std::string& reply);
    // The send block with the bytes the restore asked for, taken from source; empty when none
    // were asked for.
    std::string takeAskedBytes(const BackupSource& source);

    std::string m_libraryName;
    std::string m_serverName;
    Protocol m_protocol = Protocol::TCP;
    std::vector<std::string> m_params;
    std::unique_ptr<ServiceAttachment> m_attachment;
    bool m_endOfOutput = false;
    // Where the stream of the current start stands; each start begins it afresh.
    struct StreamState {
        // The server had nothing to send at the last read, as it may not at the first: the next
        // read then asks with one item, so a quiet server holds it for one timeout, not 64.
        bool quiet = true;
        std::uint32_t asked = 0; // bytes the restore asked for and has not had yet
        bool sourceEnded = false; // the restore's source has given its last byte
    } m_stream;
    bool m_awaitingFirstVerboseLine = false;
};

} // namespace fb
