#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A port on 127.0.0.1 that leads to the server's port only while it is open: closed, nothing
// listens there and a connection is refused, as when the server is down or out of reach; open,
// every connection is carried through to the server. Closing also cuts the connections made.
class PortForwarder {
public:
    explicit PortForwarder(std::uint16_t serverPort);
    ~PortForwarder();
    PortForwarder(const PortForwarder&) = delete;
    PortForwarder& operator=(const PortForwarder&) = delete;

    // A port that was free when the forwarder was made; it stays the same across open and close.
    std::uint16_t port() const { return m_port; }
    // False when the port cannot be taken (errno tells why).
    bool open();
    void close();

private:
    void acceptConnections();
    void carry(int client, int server);

    std::uint16_t m_serverPort;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_acceptor;
    std::vector<std::thread> m_carriers;
};
