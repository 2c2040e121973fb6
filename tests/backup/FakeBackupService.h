#pragma once

#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/Service.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A service manager that answers from a script and writes each call into the journal it shares
// with the recording view. It refuses what the real one refuses: settings while attached, a
// TCP attach without a server name, credentials too long for the attach block (built here just
// as the real one builds it), a start without an attachment.
class FakeBackupService : public fb::Service {
public:
    enum class ReadFailure {
        ServerRefused,  // a failed server call: the attachment is gone
        ReplyUnreadable // our parser refused: the attachment stays
    };

    explicit FakeBackupService(QStringList& journal) : m_journal(journal) {}

    std::optional<std::string> attachRefusal;
    std::optional<std::string> startRefusal;
    // The output of a start, before the zero-length line that ends it.
    std::vector<std::string> outputLines;
    // The read with this index (0 = the first after a start) fails.
    std::optional<size_t> failingRead;
    ReadFailure readFailure = ReadFailure::ServerRefused;
    // Runs inside every read, as the server takes its time.
    std::function<void()> whileReading;

    std::string serverNameSet;
    std::vector<std::string> paramsSet;
    std::vector<std::string> requests;

    void setServerName(const std::string& name) override
    {
        refuseWhileAttached();
        serverNameSet = name;
        m_journal << QStringLiteral("server ") + QString::fromLocal8Bit(name.c_str());
    }
    void setProtocol(fb::Protocol protocol) override
    {
        refuseWhileAttached();
        m_protocol = protocol;
        m_journal << (protocol == fb::Protocol::TCP ? QStringLiteral("protocol TCP")
                                                    : QStringLiteral("protocol Local"));
    }
    void setParams(const std::vector<std::string>& lines) override
    {
        refuseWhileAttached();
        paramsSet = lines;
        m_journal << QStringLiteral("params");
    }
    std::string serverName() const override { return serverNameSet; }
    fb::Protocol protocol() const override { return m_protocol; }

    void attach() override
    {
        m_journal << QStringLiteral("attach");
        refuseWhileAttached();
        if (m_protocol == fb::Protocol::TCP && serverNameSet.empty())
            throw fb::Error("Server Name Missing");
        fb::blocks::serviceAttach(paramsSet, false);
        if (attachRefusal)
            throw fb::Error(*attachRefusal);
        m_attached = true;
    }
    void start(const std::string& request) override
    {
        m_journal << QStringLiteral("start");
        if (!m_attached)
            throw fb::Error("Cannot perform operation -- service is not attached");
        if (startRefusal) {
            m_attached = false;
            throw fb::Error(*startRefusal);
        }
        requests.push_back(request);
        m_eof = false;
        m_reads = 0;
    }
    std::string nextLine() override
    {
        if (m_eof)
            return {};
        m_journal << QStringLiteral("read");
        if (!m_attached)
            throw fb::Error("Cannot perform operation -- service is not attached");
        if (whileReading)
            whileReading();
        const size_t read = m_reads++;
        if (failingRead && *failingRead == read) {
            if (readFailure == ReadFailure::ServerRefused) {
                m_attached = false;
                throw fb::Error("I/O error during \"open\" operation for file \"/BASE.GDB\"");
            }
            throw fb::Error("Unexpected Output buffer value");
        }
        if (read < outputLines.size())
            return outputLines[read];
        m_eof = true;
        return {};
    }
    bool eof() const override { return m_eof; }
    bool active() const override { return m_attached; }
    void detach() override
    {
        m_journal << QStringLiteral("detach");
        m_attached = false;
    }

private:
    void refuseWhileAttached() const
    {
        if (m_attached)
            throw fb::Error("Cannot perform operation -- service is attached");
    }

    QStringList& m_journal;
    fb::Protocol m_protocol = fb::Protocol::TCP;
    bool m_attached = false;
    bool m_eof = false;
    size_t m_reads = 0;
};
