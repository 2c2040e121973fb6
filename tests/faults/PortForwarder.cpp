/*
 * Relays TCP connections from one loopback port to the server's port, with a switch that leaves
 * the server's answers unread. The constructor picks the port, open listens on it and starts an
 * accepting thread, and that thread starts a carrier thread for each connection it gets through to
 * the server. A carrier copies bytes both ways until a side ends or fails, or the stop pipe
 * becomes readable. The hold state is atomic because hold writes it while carriers read it.
 */
#include "PortForwarder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds to port 0 so that the kernel picks a free port, then reads the choice back; 0 means that
// failed. The port is not reserved once the probe is closed, so open can still find it taken.
std::uint16_t freePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// Every byte of `from` that is ready, written whole to `to`; false at the end of the stream or
// on an error of either side.
bool pass(int from, int to)
{
    char buffer[16384];
    const ssize_t received = ::recv(from, buffer, sizeof buffer, 0);
    if (received <= 0)
        return false;
    // send may take only part: of 1000 bytes it may accept 600, and the next turn sends the other
    // 400.
    for (ssize_t sent = 0; sent < received;) {
        const ssize_t n = ::send(to, buffer + sent, std::size_t(received - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

PortForwarder::PortForwarder(std::uint16_t serverPort)
    : m_serverPort(serverPort)
    , m_port(freePort())
{
}

PortForwarder::~PortForwarder()
{
    close();
}

bool PortForwarder::open()
{
    if (m_listener >= 0)
        return true;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(m_port);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        // Kept because the close that follows may overwrite errno, which the caller reads.
        const int error = errno;
        ::close(m_listener);
        m_listener = -1;
        errno = error;
        return false;
    }
    m_acceptor = std::thread([this] { acceptConnections(); });
    return true;
}

void PortForwarder::close()
{
    if (m_listener < 0)
        return;
    const char stop = 0;
    // The byte is never read back, so the pipe stays readable and this one write wakes the
    // acceptor and every carrier.
    [[maybe_unused]] const ssize_t written = ::write(m_stopPipe[1], &stop, 1);
    // The acceptor goes first: it adds to m_carriers, which must not grow during the loop below.
    m_acceptor.join();
    for (std::thread& carrier : m_carriers)
        carrier.join();
    m_carriers.clear();
    ::close(m_listener);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
    m_listener = -1;
}

void PortForwarder::acceptConnections()
{
    for (;;) {
        pollfd waits[] = {{m_listener, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        if (waits[1].revents != 0)
            return;
        if (waits[0].revents == 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            continue;
        }
        // Numbers start at 0, so m_taken is always one past the newest connection.
        const int number = m_taken++;
        m_carriers.emplace_back([this, client, server, number] { carry(client, server, number); });
    }
}

void PortForwarder::hold(Hold what)
{
    m_holdAll = what == Hold::All;
    // With three connections taken this is 3: numbers 0 to 2 are held, and the next, number 3, is
    // not.
    m_heldBelow = what == Hold::OpenConnections ? m_taken.load() : 0;
}

bool PortForwarder::answersHeld(int number) const
{
    return m_holdAll || number < m_heldBelow;
}

// While the answers are held the server's side is not read, so what it sends waits in the
// kernel's buffers; the hold is looked at again every few milliseconds.
void PortForwarder::carry(int client, int server, int number)
{
    constexpr int kHoldCheckMs = 20;
    for (;;) {
        const bool held = answersHeld(number);
        pollfd waits[] = {{client, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}, {server, POLLIN, 0}};
        // The server is last in the array so that a count of 2 leaves it out; polled while held,
        // its unread data would end each wait at once.
        if (::poll(waits, held ? 2 : 3, held ? kHoldCheckMs : -1) < 0 && errno != EINTR)
            break;
        if (waits[1].revents != 0)
            break;
        if (waits[0].revents != 0 && !pass(client, server))
            break;
        // The hold may have begun while this waited.
        if (!held && waits[2].revents != 0 && !answersHeld(number) && !pass(server, client))
            break;
    }
    ::close(client);
    ::close(server);
}
