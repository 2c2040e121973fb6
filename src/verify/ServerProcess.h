#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <set>

// Whether the server at the other end of this process's connections sees this machine's files:
// a server reached as "localhost" may still run in a container or a root of its own, published on
// a local port, and see other files at the same paths, or none. Only the process itself can show
// it: the process that holds the server's end of the connection must be a Firebird server that
// runs under this machine's root folder and in this process's mount namespace. Linux's /proc
// shows that to root and to the server's own user; anyone else gets no evidence.

// One line of /proc/net/tcp or /proc/net/tcp6.
struct TcpSocket {
    QByteArray localAddress; // 16 bytes in network order; an IPv4 address as ::ffff:a.b.c.d
    std::uint16_t localPort = 0;
    QByteArray remoteAddress;
    std::uint16_t remotePort = 0;
    int state = 0; // 1: established, 10: listening
    std::uint64_t inode = 0;
};

// The sockets of such a table; the heading and lines that do not read are left out.
QVector<TcpSocket> parseTcpTable(const QByteArray& table);

// The inodes of the sockets this process holds now.
std::set<std::uint64_t> socketsOfThisProcess();

struct ServerEvidence {
    bool seesThisMachinesFiles = false;
    QString reason; // what is missing, in English ("its end of the connection is in ..."); empty
                    // when it does
};

// Judges the processes at the far end of the given sockets of this process (those of a
// connection to the server).
ServerEvidence serverBehind(const std::set<std::uint64_t>& connectionSockets);
