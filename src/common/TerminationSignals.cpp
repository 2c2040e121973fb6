/*
 * Turns the caught signals into ordinary calls in two ways that exclude each other. With an event
 * loop, the handler writes the number as one byte into a pipe, and a socket notifier has it read
 * back and emitted. Without one, the signals stay blocked while a listener thread polls a signalfd
 * for them and an eventfd for the end. The pipe ends and the flag at file scope are the shared
 * state: both constructors check them and throw when an object of either kind is in place.
 */
#include "common/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The order is also that of m_previousActions, which has three places; a longer list needs a
// longer array there.
constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends, written by the handler, read by the loop.
int g_pipeEnds[2] = {-1, -1};
// Whether a StopSignals takes the signals now.
std::atomic<bool> g_stopSignalsMade{false};

sigset_t caughtSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : kCaught)
        sigaddset(&set, signalNumber);
    return set;
}

void onSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which a failed write would change.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe drops the byte: the loop has bytes enough still to read, and one closes.
    [[maybe_unused]] const ssize_t written = ::write(g_pipeEnds[1], &number, 1);
    errno = savedErrno;
}

void setAction(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kCaught)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (g_pipeEnds[0] >= 0 || g_stopSignalsMade.load())
        throw std::logic_error("TerminationSignals: one object at a time");
    // Neither end blocks: the handler must not wait on a full pipe, and readPipe ends its loop
    // when the pipe is empty.
    if (::pipe2(g_pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("TerminationSignals: no pipe for the signal handler");
    m_notifier = new QSocketNotifier(g_pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    setAction(onSignal);
}

TerminationSignals::~TerminationSignals()
{
    // The handler goes first, so that later signals no longer write to the pipe, then the
    // notifier, while its descriptor is still open. The -1 at the end lets a next object be made.
    setAction(SIG_DFL);
    delete m_notifier;
    ::close(g_pipeEnds[0]);
    ::close(g_pipeEnds[1]);
    g_pipeEnds[0] = g_pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char number = 0;
    while (::read(g_pipeEnds[0], &number, 1) == 1)
        emit received(number);
}

StopSignals::StopSignals(Heard heard)
    : m_heard(std::move(heard))
{
    if (g_pipeEnds[0] >= 0 || g_stopSignalsMade.exchange(true))
        throw std::logic_error("StopSignals: one object at a time");
    const sigset_t set = caughtSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previousMask);
    // An ignored signal is dropped as it is sent, blocked or not; the default action of a
    // blocked one waits for the descriptor below.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (std::size_t i = 0; i < std::size(kCaught); ++i)
        ::sigaction(kCaught[i], &byDefault, &m_previousActions[i]);
    m_signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_signals < 0 || m_stop < 0) {
        for (const int descriptor : {m_signals, m_stop}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
        restore();
        throw std::runtime_error("StopSignals: no descriptor for the signals");
    }
    // Started last, since the thread uses both descriptors at once.
    m_listener = std::thread([this] { listen(); });
}

StopSignals::~StopSignals()
{
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_listener.join();
    ::close(m_signals);
    ::close(m_stop);
    restore();
}

void StopSignals::restore()
{
    // The actions go back before the mask, so a signal still pending when it is unblocked meets
    // the action found at the start.
    for (std::size_t i = 0; i < std::size(kCaught); ++i)
        ::sigaction(kCaught[i], &m_previousActions[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    g_stopSignalsMade = false;
}

void StopSignals::listen()
{
    for (;;) {
        pollfd waits[] = {{m_signals, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop is looked at first: a signal that arrives together with it is not handed over.
        if (waits[1].revents != 0)
            return;
        signalfd_siginfo taken{};
        if (::read(m_signals, &taken, sizeof taken) != static_cast<ssize_t>(sizeof taken))
            continue;
        const int signalNumber = static_cast<int>(taken.ssi_signo);
        int expected = 0;
        // Succeeds only while m_first is 0: after SIGTERM and then SIGINT it still holds 15, with
        // the count at 2. It is set before the count rises, so whoever sees a count also finds a
        // first signal.
        m_first.compare_exchange_strong(expected, signalNumber);
        m_heard(signalNumber, ++m_count);
    }
}
