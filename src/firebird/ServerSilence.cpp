/*
 * Notices when a server has stopped answering and frees the call stuck on it by shutting down the
 * process's TCP connections. An AwaitedAnswer registers a wait when built and removes it when
 * destroyed; one thread cuts waits that have shown no life for the limit, and another runs the
 * probes that can renew them. The threads and the callers share the list of waits under one mutex.
 * limitServerSilence() has to come before the first watched call, because the watch is made once,
 * with the limit set then.
 */
#include "firebird/ServerSilence.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <sys/socket.h>

namespace fb {

// One watched call. Once it is in the list, its changing fields are used under the watch's mutex;
// shared ownership keeps it alive for a probe still running when end() has removed it.
struct AnswerWatch::Wait {
    Probe probe;
    Clock::time_point lastLife;
    Clock::time_point nextProbe;
    bool probing = false;
    bool cut = false;
    Clock::time_point lastCut;
};

// A limit of 40 s gives an interval of 10 s; one of 100 ms gives 50 ms, since a quarter of it
// would fall below the floor. The threads start in the body, after the limit, the interval and the
// cut are set.
AnswerWatch::AnswerWatch(std::chrono::milliseconds limit, Cut cut)
    : m_limit(limit)
    // Several chances for a live server to show itself within the limit.
    , m_interval(std::max(limit / 4, std::chrono::milliseconds(50)))
    , m_cut(std::move(cut))
{
    m_cutter = std::thread([this] { cutSilentWaits(); });
    m_prober = std::thread([this] { probeLongWaits(); });
}

AnswerWatch::~AnswerWatch()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so a thread that has just found the flag clear is already waiting
        // when the notice comes and cannot miss it.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_cutter.join();
    m_prober.join();
}

std::shared_ptr<AnswerWatch::Wait> AnswerWatch::begin(Probe probe)
{
    auto wait = std::make_shared<Wait>();
    wait->probe = std::move(probe);
    wait->lastLife = Clock::now();
    wait->nextProbe = wait->lastLife + m_interval;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_waits.push_back(wait);
    }
    m_changed.notify_all();
    return wait;
}

void AnswerWatch::end(const std::shared_ptr<Wait>& wait)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_waits.erase(std::remove(m_waits.begin(), m_waits.end(), wait), m_waits.end());
    }
    m_changed.notify_all();
}

bool AnswerWatch::silent(const Wait& wait) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The time is compared as well, since a call may return after the limit but before the cutter
    // has marked its wait.
    return wait.cut || Clock::now() - wait.lastLife >= m_limit;
}

// With a limit of 40 s and an interval of 10 s, a wait without life is cut at about 40 s, then at
// 50 s, 60 s and so on until end() removes it.
void AnswerWatch::cutSilentWaits()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        bool cutNow = false;
        for (const std::shared_ptr<Wait>& wait : m_waits) {
            // A call still waiting after a cut may have opened another connection meanwhile (the
            // next address of the server's name): it is cut again, until it returns.
            const Clock::time_point deadline =
                wait->cut ? wait->lastCut + m_interval : wait->lastLife + m_limit;
            if (now >= deadline) {
                wait->cut = cutNow = true;
                wait->lastCut = now;
            } else {
                next = std::min(next, deadline);
            }
        }
        if (cutNow) {
            // Released for the cut, so that begin() and end() are not held up. The list may have
            // changed by the time the mutex is taken again, hence a fresh pass rather than a
            // sleep.
            lock.unlock();
            m_cut();
            lock.lock();
        } else if (next == Clock::time_point::max()) {
            m_changed.wait(lock);
        } else {
            m_changed.wait_until(lock, next);
        }
    }
}

// A probe may itself wait on a silent server: it is a call like any other, watched by the
// cutter, so this thread is never held longer than the limit.
void AnswerWatch::probeLongWaits()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        std::shared_ptr<Wait> due;
        for (const std::shared_ptr<Wait>& wait : m_waits) {
            if (!wait->probe || wait->probing || wait->cut)
                continue;
            if (now >= wait->nextProbe) {
                due = wait;
                break;
            }
            next = std::min(next, wait->nextProbe);
        }
        if (due) {
            due->probing = true;
            const Probe probe = due->probe;
            lock.unlock();
            const bool answered = probe();
            lock.lock();
            due->probing = false;
            due->nextProbe = Clock::now() + m_interval;
            // With a limit of 40 s, an answer 10 s into the call moves the deadline to 50 s; a
            // failed probe leaves it where it was.
            if (answered)
                due->lastLife = Clock::now();
            m_changed.notify_all();
        } else if (next == Clock::time_point::max()) {
            m_changed.wait(lock);
        } else {
            m_changed.wait_until(lock, next);
        }
    }
}

namespace {

std::atomic<long long> g_limitSeconds{0};

// Made at the first watched call, so that its threads come after whatever the program set up
// before talking to a server; never destroyed, since calls may still run while the program ends.
AnswerWatch* programWatch()
{
    const long long seconds = g_limitSeconds.load();
    if (seconds <= 0)
        return nullptr;
    // Built once: a later change of the limit does not reach this watch, though setting it to zero
    // leaves new calls unwatched.
    static AnswerWatch* const watch =
        new AnswerWatch(std::chrono::seconds(seconds), cutTcpConnections);
    return watch;
}

} // namespace

void limitServerSilence(std::chrono::seconds limit)
{
    g_limitSeconds.store(limit.count());
}

std::chrono::seconds serverSilenceLimit()
{
    return std::chrono::seconds(g_limitSeconds.load());
}

AwaitedAnswer::AwaitedAnswer(AnswerWatch::Probe probe)
    : m_watch(programWatch())
{
    if (m_watch)
        m_wait = m_watch->begin(std::move(probe));
}

AwaitedAnswer::~AwaitedAnswer()
{
    if (m_watch)
        m_watch->end(m_wait);
}

std::string AwaitedAnswer::failure(const std::string& libraryText) const
{
    if (!m_watch || !m_watch->silent(*m_wait))
        return libraryText;
    // The limit named is the watch's own, the one that was applied, and the library's text follows
    // on a new line.
    return silenceText(std::chrono::duration_cast<std::chrono::seconds>(m_watch->limit())) + '\n'
        + libraryText;
}

std::string silenceText(std::chrono::seconds limit)
{
    return "The server has not answered for " + std::to_string(limit.count())
        + " s; the connection was closed.";
}

void cutTcpConnections()
{
    DIR* const folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return;
    const int listing = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const int descriptor = std::atoi(entry->d_name);
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        int type = 0;
        socklen_t typeSize = sizeof type;
        // Leaves out the listing itself, plain files, local sockets and datagram sockets. What
        // remains is shut down but not closed: a call blocked on it wakes, while the descriptor
        // number stays with its owner and cannot be reused under it.
        if (descriptor == listing
            || ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0
            || (address.ss_family != AF_INET && address.ss_family != AF_INET6)
            || ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0
            || type != SOCK_STREAM)
            continue;
        ::shutdown(descriptor, SHUT_RDWR);
    }
    ::closedir(folder);
}

} // namespace fb
