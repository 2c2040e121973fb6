#pragma once

#include "firebird/Error.h"
#include "firebird/Service.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A service manager that answers from a script and writes each call into the journal shared with
// the scripted view. Its refusals follow the real one's: setters refuse while attached, a refused
// attach or start leaves it detached, a read after the end returns "" without a call.
class FakeService : public fb::Service {
public:
    explicit FakeService(QStringList& journal) : m_journal(journal) {}

    // The output of each start, before the zero-length line that ends it.
    std::vector<std::string> outputLines;
    bool refuseAttach = false;
    bool refuseStart = false;
    // The read with this index (0 = first of a start) throws, as an unreadable reply does; the
    // attachment stays, since our parser, not the server, refused.
    std::optional<int> failingRead;
    // Runs as each read reaches the server, with the read's index, as a slow server would let
    // things happen meanwhile.
    std::function<void(int)> onRead;

    std::string lastRequest;
    std::vector<std::string> params;
    int readsAfterEnd = 0;

    void setServerName(const std::string& name) override
    {
        refuseWhileAttached();
        m_serverName = name;
    }
    void setProtocol(fb::Protocol protocol) override
    {
        refuseWhileAttached();
        m_journal << (protocol == fb::Protocol::Local ? QStringLiteral("protocol Local")
                                                      : QStringLiteral("protocol TCP"));
        m_protocol = protocol;
        if (protocol == fb::Protocol::Local)
            m_serverName.clear();
    }
    void setParams(const std::vector<std::string>& lines) override
    {
        refuseWhileAttached();
        QStringList shown;
        for (const std::string& line : lines)
            shown << QString::fromStdString(line);
        m_journal << QStringLiteral("params ") + shown.join(QLatin1Char('|'));
        params = lines;
    }
    std::string serverName() const override { return m_serverName; }
    fb::Protocol protocol() const override { return m_protocol; }

    void attach() override
    {
        m_journal << QStringLiteral("attach");
        if (m_attached)
            throw fb::Error("Cannot perform operation -- service is attached");
        if (refuseAttach)
            throw fb::Error("Your user name and password are not defined.");
        m_attached = true;
    }
    void start(const std::string& request) override
    {
        m_journal << QStringLiteral("start");
        if (!m_attached)
            throw fb::Error("Cannot perform operation -- service is not attached");
        if (refuseStart) {
            m_attached = false;
            throw fb::Error("service refused the request");
        }
        lastRequest = request;
        m_eof = false;
        m_nextLine = 0;
        m_reads = 0;
    }
    std::string nextLine() override
    {
        if (m_eof) {
            ++readsAfterEnd;
            return {};
        }
        m_journal << QStringLiteral("read");
        if (onRead)
            onRead(m_reads);
        if (failingRead && *failingRead == m_reads)
            throw fb::Error("Unexpected Output buffer value");
        ++m_reads;
        if (m_nextLine < outputLines.size())
            return outputLines[m_nextLine++];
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
    std::string m_serverName;
    fb::Protocol m_protocol = fb::Protocol::TCP;
    bool m_attached = false;
    bool m_eof = false;
    std::size_t m_nextLine = 0;
    int m_reads = 0;
};
