#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A port on 127.0.0.1 that leads to the server's port only while it is open: closed, nothing
// listens there and a connection is refused, as when the server is down or out of reach; open,
// every connection is carried through to the server. Closing also cuts the connections made.
// Held, the server's answers stay in the forwarder: the server seems to take the requests and
// never answer them, as a server that is stopped, hung or cut off by the network.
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

    enum class Hold {
        Nothing,
        OpenConnections, // the connections made so far; later ones are carried as usual
        All, // every connection, later ones included
    };
    // What is held changes at once; answers held so far follow when they are no longer held.
    void hold(Hold what);
    // How many connections have been taken since the forwarder was made.
    int connectionsTaken() const { return m_taken.load(); }

private:
    void acceptConnections();
    void carry(int client, int server, int number);
    bool answersHeld(int number) const;

    std::uint16_t m_serverPort;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_acceptor;
    std::vector<std::thread> m_carriers;
    std::atomic<int> m_taken{0};
    std::atomic<bool> m_holdAll{false};
    // Connections numbered below this one have their answers held.
    std::atomic<int> m_heldBelow{0};
};
