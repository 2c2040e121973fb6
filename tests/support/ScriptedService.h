#pragma once

#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/ServiceReply.h"
#include "firebird/StreamingService.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A service manager that answers from a script and notes each call in a journal, which a test
// may share with its view so that the order across both shows. It refuses what
// fb::ServiceManager refuses, with the same texts: settings while attached, a TCP attach without
// a server name, credentials too long for the attach block (built here just as the real one
// builds it), a start or a read without an attachment. A refused attach, start or server read
// leaves it detached; a reply our parser refuses leaves it attached. A refused detach leaves it
// detached too.
class ScriptedService : public fb::StreamingService {
public:
    // Takes one entry a call: "server <name>", "protocol TCP", "protocol Local",
    // "params <line>|<line>", "attach", "start", "read", "detach".
    using Journal = std::function<void(const std::string& call)>;

    struct ReadFailure {
        std::size_t read; // 0 = the first read after a start
        bool detaches; // a failed server call ends the attachment
        std::string message;
        std::optional<std::size_t> start; // only after this start (0 = the first); else after each
    };

    // The server refused the read, as it does when gbak fails or the connection is lost.
    static ReadFailure refusedRead(std::size_t read, std::string message)
    {
        return {read, true, std::move(message), std::nullopt};
    }
    // The reply reached us but our parser refused it.
    static ReadFailure unreadableReply(std::size_t read)
    {
        return {read, false, fb::kUnexpectedOutput, std::nullopt};
    }

    ScriptedService() = default;
    explicit ScriptedService(Journal journal)
        : m_journal(std::move(journal))
    {
    }

    // The script.
    std::optional<std::string> attachRefusal;
    std::optional<std::string> startRefusal;
    // Refuses the detach of an attachment, which is given up all the same, as the real one
    // gives up its handle.
    std::optional<std::string> detachRefusal;
    // The output of each start, before the zero-length line that ends it.
    std::vector<std::string> outputLines;
    // When not empty, the output of the first start, then of the second...; later starts have
    // none. For a job that starts more than one service request.
    std::vector<std::vector<std::string>> outputOfStarts;
    std::optional<ReadFailure> failingRead;
    // Runs as each read reaches the server, told which read of the start it is, as a slow
    // server lets things happen meanwhile.
    std::function<void(std::size_t read)> onRead;
    // Runs when a start is accepted, given its request: what the server would make, a test makes
    // here.
    std::function<void(const std::string& request)> onStart;
    // A backup to "stdout": what each read of its bytes returns, before the end of the stream.
    std::vector<std::string> backupChunks;
    // A restore from "stdin": its first read takes the file from the source, this many bytes an
    // ask until the source has no more, before any output line.
    std::size_t stdinAsk = 32768;

    // What the service was given.
    std::vector<std::string> params;
    std::vector<std::string> requests;
    // The bytes a restore from "stdin" took from its source.
    std::string stdinReceived;
    // Reads after the end of the output, which the real one answers without the server and
    // which are therefore not in the journal.
    int readsAfterEnd = 0;

    void setServerName(const std::string& name) override
    {
        note("server " + name);
        refuseWhileAttached();
        m_serverName = name;
    }
    void setProtocol(fb::Protocol protocol) override
    {
        note(protocol == fb::Protocol::Local ? "protocol Local" : "protocol TCP");
        refuseWhileAttached();
        m_protocol = protocol;
        if (protocol == fb::Protocol::Local)
            m_serverName.clear();
    }
    void setParams(const std::vector<std::string>& lines) override
    {
        std::string shown;
        for (const std::string& line : lines)
            shown += (shown.empty() ? "" : "|") + line;
        note("params " + shown);
        refuseWhileAttached();
        params = lines;
    }
    std::string serverName() const override { return m_serverName; }
    fb::Protocol protocol() const override { return m_protocol; }

    void attach() override
    {
        note("attach");
        refuseWhileAttached();
        if (m_protocol == fb::Protocol::TCP && m_serverName.empty())
            throw fb::Error(fb::kServerNameMissing);
        fb::blocks::serviceAttach(params, m_protocol == fb::Protocol::Local);
        if (attachRefusal)
            throw fb::Error(*attachRefusal);
        m_attached = true;
    }
    void start(const std::string& request) override
    {
        note("start");
        refuseWhileDetached();
        if (startRefusal) {
            m_attached = false;
            throw fb::Error(*startRefusal);
        }
        requests.push_back(request);
        m_endOfOutput = false;
        m_reads = 0;
        if (onStart)
            onStart(request);
    }
    std::string nextLine() override
    {
        if (m_endOfOutput) {
            ++readsAfterEnd;
            return {};
        }
        note("read");
        refuseWhileDetached();
        const std::size_t read = serverRead();
        const std::vector<std::string>& output = outputOfThisStart();
        if (read < output.size())
            return output[read];
        m_endOfOutput = true;
        return {};
    }
    bool readBackupChunk(std::string& chunk) override
    {
        chunk.clear();
        if (m_endOfOutput) {
            ++readsAfterEnd;
            return false;
        }
        note("read");
        refuseWhileDetached();
        const std::size_t read = serverRead();
        if (read < backupChunks.size()) {
            chunk = backupChunks[read];
            return true;
        }
        m_endOfOutput = true;
        return false;
    }
    std::string nextLineFeeding(const fb::BackupSource& source) override
    {
        if (m_attached && !m_endOfOutput && m_reads == 0)
            takeInput(source);
        return nextLine();
    }
    bool eof() const override { return m_endOfOutput; }
    bool active() const override { return m_attached; }
    void detach() override
    {
        note("detach");
        const bool wasAttached = std::exchange(m_attached, false);
        if (wasAttached && detachRefusal)
            throw fb::Error(*detachRefusal);
    }

private:
    // Counts a read that reaches the server and fails it when the script says so.
    std::size_t serverRead()
    {
        const std::size_t read = m_reads++;
        if (onRead)
            onRead(read);
        if (failingRead && failingRead->read == read
            && (!failingRead->start || *failingRead->start + 1 == requests.size())) {
            if (failingRead->detaches)
                m_attached = false;
            throw fb::Error(failingRead->message);
        }
        return read;
    }
    void takeInput(const fb::BackupSource& source)
    {
        std::string room(stdinAsk, '\0');
        for (;;) {
            std::size_t count = 0;
            try {
                count = source(room.data(), room.size());
            } catch (...) {
                m_attached = false;
                throw;
            }
            if (count > room.size()) {
                m_attached = false;
                throw fb::Error(fb::kSourceOverfilled);
            }
            if (count == 0)
                return;
            stdinReceived.append(room, 0, count);
        }
    }
    void note(const std::string& call) const
    {
        if (m_journal)
            m_journal(call);
    }
    const std::vector<std::string>& outputOfThisStart() const
    {
        static const std::vector<std::string> none;
        if (outputOfStarts.empty())
            return outputLines;
        return requests.size() <= outputOfStarts.size() ? outputOfStarts[requests.size() - 1]
                                                        : none;
    }
    void refuseWhileAttached() const
    {
        if (m_attached)
            throw fb::Error(fb::kServiceAttached);
    }
    void refuseWhileDetached() const
    {
        if (!m_attached)
            throw fb::Error(fb::kServiceNotAttached);
    }

    Journal m_journal;
    std::string m_serverName;
    fb::Protocol m_protocol = fb::Protocol::TCP;
    bool m_attached = false;
    bool m_endOfOutput = false;
    std::size_t m_reads = 0;
};
