#include "common/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends, written by the handler, read by the loop.
int g_pipeEnds[2] = {-1, -1};

void onSignal(int signalNumber)
{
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
    if (g_pipeEnds[0] >= 0)
        throw std::logic_error("TerminationSignals: one object at a time");
    if (::pipe2(g_pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("TerminationSignals: no pipe for the signal handler");
    m_notifier = new QSocketNotifier(g_pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    setAction(onSignal);
}

TerminationSignals::~TerminationSignals()
{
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
