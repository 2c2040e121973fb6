#include "verify/ServerProcess.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

QByteArray address(std::initializer_list<int> bytes)
{
    QByteArray result;
    for (const int byte : bytes)
        result.append(static_cast<char>(byte));
    return result;
}

const QByteArray kLoopback4 = address({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1});
const QByteArray kLoopback6 = address({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});

// The kernel prints each 32-bit word of an address in this machine's byte order: the tables
// below are as a little-endian machine prints them, turned round on a big-endian one.
QByteArray word(const char* littleEndianHex)
{
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return littleEndianHex;
    const QByteArray hex(littleEndianHex);
    QByteArray turned;
    for (qsizetype at = hex.size() - 2; at >= 0; at -= 2)
        turned += hex.mid(at, 2);
    return turned;
}

// A connection from port 50001 to a server on 127.0.0.1:3051 seen from both ends, a listening
// socket, and the same over IPv6 and over IPv4 from an IPv6 socket: each end must read as the
// address the other names, whichever table it stands in.
TEST(ServerProcessTest, ReadsBothEndsOfAConnectionAsTheSameAddresses)
{
    const QByteArray tcp = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                           "retrnsmt   uid  timeout inode\n"
                           "   0: "
        + word("0100007F")
        + ":0BEB 00000000:0000 0A 00000000:00000000 00:00000000 00000000   107        0 4101 1 "
          "0000 100 0 0 10 0\n"
          "   1: "
        + word("0100007F") + ":C351 " + word("0100007F")
        + ":0BEB 01 00000000:00000000 00:00000000 00000000     0        0 4102 1 0000 20 4 30 10 "
          "-1\n"
          "   2: "
        + word("0100007F") + ":0BEB " + word("0100007F")
        + ":C351 01 00000000:00000000 00:00000000 00000000   107        0 4103 1 0000 20 4 30 10 "
          "-1\n"
          "garbage\n";
    const QByteArray tcp6 = "  sl  local_address                         remote_address            "
                            "            st tx_queue\n"
                            "   0: "
        + word("00000000") + word("00000000") + word("00000000") + word("01000000") + ":C352 "
        + word("00000000") + word("00000000") + word("00000000") + word("01000000")
        + ":0BEB 01 00000000:00000000 00:00000000 00000000     0        0 4104 1 0000 20 4 30 10 "
          "-1\n"
          "   1: "
        + word("00000000") + word("00000000") + word("FFFF0000") + word("0100007F") + ":C353 "
        + word("00000000") + word("00000000") + word("FFFF0000") + word("0100007F")
        + ":0BEB 01 00000000:00000000 00:00000000 00000000     0        0 4105 1 0000 20 4 30 10 "
          "-1\n";

    const QVector<TcpSocket> ipv4 = parseTcpTable(tcp);
    ASSERT_EQ(ipv4.size(), 3);
    EXPECT_EQ(ipv4[0].state, 10);
    EXPECT_EQ(ipv4[0].localAddress, kLoopback4);
    EXPECT_EQ(ipv4[0].localPort, 3051);
    EXPECT_EQ(ipv4[0].inode, 4101u);
    const TcpSocket& client = ipv4[1];
    const TcpSocket& server = ipv4[2];
    EXPECT_EQ(client.state, 1);
    EXPECT_EQ(client.localPort, 50001);
    EXPECT_EQ(client.remotePort, 3051);
    EXPECT_EQ(client.inode, 4102u);
    EXPECT_EQ(server.localAddress, client.remoteAddress);
    EXPECT_EQ(server.remoteAddress, client.localAddress);
    EXPECT_EQ(server.inode, 4103u);

    const QVector<TcpSocket> ipv6 = parseTcpTable(tcp6);
    ASSERT_EQ(ipv6.size(), 2);
    EXPECT_EQ(ipv6[0].localAddress, kLoopback6);
    EXPECT_EQ(ipv6[0].remotePort, 3051);
    EXPECT_EQ(ipv6[1].remoteAddress, server.localAddress)
        << "an IPv4 address through an IPv6 socket";
    EXPECT_EQ(ipv6[1].localPort, 50003);
    EXPECT_EQ(ipv6[1].inode, 4105u);
}

} // namespace
