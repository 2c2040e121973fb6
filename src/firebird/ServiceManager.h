#pragma once

#include "firebird/Service.h"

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
class ServiceManager : public Service {
public:
    // libraryName: "gds32.dll", "fbclient.dll" or a library file; loaded at the first attach.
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

    bool active() const override;
    void detach() override;

private:
    void requireDetached() const;
    void requireAttached() const;
    // A refused call ends the attachment before the refusal is thrown.
    void detachIfRefused(const Status& status, const AwaitedAnswer& awaited);

    std::string m_libraryName;
    std::string m_serverName;
    Protocol m_protocol = Protocol::TCP;
    std::vector<std::string> m_params;
    std::unique_ptr<ServiceAttachment> m_attachment;
    bool m_endOfOutput = false;
    bool m_awaitingFirstVerboseLine = false;
};

} // namespace fb
