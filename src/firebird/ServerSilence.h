#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How long a program waits for a server that says nothing. Unless a limit is set, every call
// waits as the client library makes it wait: a backup's first read, for one, until the backup is
// done, which is how the window works. With a limit, every call that waits for a server is
// watched. Silence is counted from the last sign of life: the call's start, or a fresh
// connection to the same server that answered meanwhile. So a long backup or validation of a
// server that keeps answering is never cut, while a server that takes the connection and never
// answers, is stopped, or is cut off by the network is given up once the limit has passed:
// the connections are closed, the call fails at once, and its error says why.
namespace fb {

// The watch of one program. One thread of its own cuts and never calls a server; another asks the
// servers of long waits whether they still answer, each probe a call watched like any other.
class AnswerWatch {
public:
    // Asks the server of a wait something over a connection of its own: true when it answered.
    using Probe = std::function<bool()>;
    // Ends every wait at once (the connections are closed under the calls).
    using Cut = std::function<void()>;

    AnswerWatch(std::chrono::milliseconds limit, Cut cut);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    std::chrono::milliseconds limit() const { return m_limit; }

    struct Wait;
    // A wait from now until end(); without a probe only the call's own answer shows life.
    std::shared_ptr<Wait> begin(Probe probe);
    void end(const std::shared_ptr<Wait>& wait);
    // Whether the limit passed for the wait: it was cut, or it ended with no sign of life for
    // at least the limit (as when the client library's own connect timeout, set to the limit,
    // ran out first).
    bool silent(const Wait& wait) const;

private:
    using Clock = std::chrono::steady_clock;
    void cutSilentWaits();
    void probeLongWaits();

    const std::chrono::milliseconds m_limit;
    // How often the server of a long wait is asked, and a wait that was cut is cut again.
    const std::chrono::milliseconds m_interval;
    const Cut m_cut;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Wait>> m_waits;
    bool m_stopping = false;
    std::thread m_cutter;
    std::thread m_prober;
};

// The program's limit, from now on; zero for none (the default). Set it before the first call.
void limitServerSilence(std::chrono::seconds limit);
std::chrono::seconds serverSilenceLimit();

// One call that waits for a server, watched under the program's limit while this lives.
class AwaitedAnswer {
public:
    explicit AwaitedAnswer(AnswerWatch::Probe probe = {});
    ~AwaitedAnswer();
    AwaitedAnswer(const AwaitedAnswer&) = delete;
    AwaitedAnswer& operator=(const AwaitedAnswer&) = delete;

    // The library's description of the failed call, after a line that says the server went
    // silent when it did.
    std::string failure(const std::string& libraryText) const;

private:
    AnswerWatch* m_watch = nullptr;
    std::shared_ptr<AnswerWatch::Wait> m_wait;
};

// "The server has not answered for 300 s; the connection was closed."
std::string silenceText(std::chrono::seconds limit);

// Closes both directions of every TCP connection of this process, so that a call waiting on one
// returns with an error. For a program whose TCP connections are all its calls to servers.
void cutTcpConnections();

} // namespace fb
