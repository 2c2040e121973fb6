/*
 * Finds out through /proc whether the process at the other end of a TCP connection sees the same
 * files as this one. The caller takes socketsOfThisProcess() before and after attaching and passes
 * the new inodes to serverBehind(). That finds them in the kernel's TCP tables, looks for the
 * socket with the mirrored endpoints, searches the other processes for a descriptor on it, and
 * tests each holder's program, mount namespace and root. A step that shows nothing ends in a
 * refusal with its reason, so a yes rests on evidence at every step.
 */
#include "verify/ServerProcess.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <cstring>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEstablished = 1;

// The programs that serve Firebird's network connections: 3.0 and later in every server mode,
// 2.x SuperServer, SuperClassic and Classic.
const QStringList kServerPrograms{QStringLiteral("firebird"), QStringLiteral("fbserver"),
    QStringLiteral("fb_smp_server"), QStringLiteral("fb_inet_server")};

// The kernel prints each 32-bit word of an address as a number in this machine's byte order.
bool readAddress(const QByteArray& hex, QByteArray& address)
{
    // Eight hex digits are an IPv4 address, 32 an IPv6 one.
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    QByteArray bytes;
    for (qsizetype at = 0; at < hex.size(); at += 8) {
        bool ok = false;
        const quint32 word = hex.mid(at, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        char inMemory[4];
        // Copying the word as it lies in memory restores the network order: on a little-endian
        // machine 0100007F becomes the bytes 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(inMemory, &word, sizeof inMemory);
        bytes.append(inMemory, sizeof inMemory);
    }
    address = bytes.size() == 16 ? bytes : QByteArray(10, '\0') + QByteArray(2, '\xff') + bytes;
    return true;
}

// Takes a field such as "0100007F:0BEA"; the port is hexadecimal too, here 3050.
bool readEndpoint(const QByteArray& text, QByteArray& address, std::uint16_t& port)
{
    const QList<QByteArray> parts = text.split(':');
    bool ok = false;
    if (parts.size() != 2 || !readAddress(parts[0], address))
        return false;
    port = parts[1].toUShort(&ok, 16);
    return ok;
}

// The names in a folder, nullopt when it cannot be read.
std::optional<QVector<QByteArray>> entriesOf(const QByteArray& folder)
{
    DIR* directory = ::opendir(folder.constData());
    if (directory == nullptr)
        return std::nullopt;
    QVector<QByteArray> names;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(directory);
    return names;
}

// readlink() writes no terminating zero, so the length bounds the bytes. A failure gives an empty
// array, which equals no socket link.
QByteArray readLink(const QByteArray& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, static_cast<qsizetype>(length)) : QByteArray();
}

QByteArray socketLink(std::uint64_t inode)
{
    return "socket:[" + QByteArray::number(static_cast<qulonglong>(inode)) + ']';
}

// Device and inode together identify a file. stat() follows the links under /proc, so two
// namespace links are compared by the namespace they lead to. A stat() that fails counts as a
// different file.
bool sameFile(const QByteArray& one, const QByteArray& other)
{
    struct stat first {};
    struct stat second {};
    return ::stat(one.constData(), &first) == 0 && ::stat(other.constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The tables cover this process's network namespace only. One that cannot be opened, such as tcp6
// without IPv6, adds nothing.
QVector<TcpSocket> tcpSockets()
{
    QVector<TcpSocket> sockets;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (file.open(QIODevice::ReadOnly))
            sockets += parseTcpTable(file.readAll());
    }
    return sockets;
}

struct Holders {
    QVector<qint64> pids;
    bool someHidden = false; // a process whose open files this user may not see
};

// One socket can have several holders, as after a fork, so the search goes on past the first
// process found.
Holders holdersOf(std::uint64_t inode)
{
    const QByteArray wanted = socketLink(inode);
    Holders holders;
    for (const QByteArray& process : entriesOf("/proc").value_or(QVector<QByteArray>())) {
        bool isPid = false;
        const qint64 pid = process.toLongLong(&isPid);
        if (!isPid || pid == ::getpid())
            continue;
        const QByteArray folder = "/proc/" + process + "/fd";
        const std::optional<QVector<QByteArray>> descriptors = entriesOf(folder);
        if (!descriptors) {
            // Another user's process, or one that ended meanwhile.
            holders.someHidden = true;
            continue;
        }
        for (const QByteArray& descriptor : *descriptors) {
            if (readLink(folder + '/' + descriptor) == wanted) {
                holders.pids.append(pid);
                break;
            }
        }
    }
    return holders;
}

// Why the process does not show that it sees this machine's files; empty when it does.
QString objectionTo(qint64 pid)
{
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    QByteArray program = readLink(proc + "/exe");
    // A program replaced on disk (a package upgrade) while it runs.
    if (program.endsWith(" (deleted)"))
        program.chop(static_cast<qsizetype>(std::strlen(" (deleted)")));
    const QString name = QStringLiteral("pid %1").arg(pid);
    if (program.isEmpty())
        return name + QStringLiteral(", cannot be looked at by this user");
    const QString path = QString::fromLocal8Bit(program);
    if (!kServerPrograms.contains(path.section(QLatin1Char('/'), -1)))
        return name + QStringLiteral(", is %1, no Firebird server").arg(path);
    if (!sameFile(proc + "/ns/mnt", "/proc/self/ns/mnt"))
        return name + QStringLiteral(", runs in another mount namespace");
    if (!sameFile(proc + "/root", "/"))
        return name + QStringLiteral(", runs under another root folder");
    return {};
}

} // namespace

QVector<TcpSocket> parseTcpTable(const QByteArray& table)
{
    QVector<TcpSocket> sockets;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The heading line starts with no "0:" and is dropped here. The inode is the tenth field,
        // so a shorter line is of no use.
        if (fields.size() < 10 || !fields[0].endsWith(':'))
            continue;
        TcpSocket socket;
        bool stateRead = false;
        bool inodeRead = false;
        socket.state = fields[3].toInt(&stateRead, 16);
        socket.inode = fields[9].toULongLong(&inodeRead);
        if (readEndpoint(fields[1], socket.localAddress, socket.localPort)
            && readEndpoint(fields[2], socket.remoteAddress, socket.remotePort) && stateRead
            && inodeRead)
            sockets.append(socket);
    }
    return sockets;
}

std::set<std::uint64_t> socketsOfThisProcess()
{
    std::set<std::uint64_t> sockets;
    for (const QByteArray& descriptor :
        entriesOf("/proc/self/fd").value_or(QVector<QByteArray>())) {
        const QByteArray target = readLink("/proc/self/fd/" + descriptor);
        // "socket:[12345]" has 14 characters; without the 8 in front and the bracket behind, mid()
        // takes the 5 digits.
        if (target.startsWith("socket:[") && target.endsWith(']'))
            sockets.insert(target.mid(8, target.size() - 9).toULongLong());
    }
    return sockets;
}

ServerEvidence serverBehind(const std::set<std::uint64_t>& connectionSockets)
{
    const QVector<TcpSocket> sockets = tcpSockets();
    std::set<std::uint64_t> serverEnds;
    bool connectionSeen = false;
    for (const TcpSocket& ours : sockets) {
        // Other connections of this process, even to the same server, are passed over.
        if (ours.state != kEstablished || connectionSockets.count(ours.inode) == 0)
            continue;
        connectionSeen = true;
        for (const TcpSocket& far : sockets) {
            if (far.state == kEstablished && far.inode != 0
                && far.localAddress == ours.remoteAddress && far.localPort == ours.remotePort
                && far.remoteAddress == ours.localAddress && far.remotePort == ours.localPort)
                serverEnds.insert(far.inode);
        }
    }
    // Here not even this process's own end was found, unlike the case below, where only the far
    // one is absent.
    if (!connectionSeen)
        return {false, QStringLiteral("no connection to it was seen")};
    // A port published by address translation (a container's) leads into another network
    // namespace, where the server's end lies.
    if (serverEnds.empty())
        return {false, QStringLiteral("its end of the connection is in another network namespace")};
    for (const std::uint64_t end : serverEnds) {
        const Holders holders = holdersOf(end);
        // With no holder found, someHidden only chooses the reason: the holder may be among the
        // processes that could not be read.
        if (holders.pids.isEmpty()) {
            return {false,
                holders.someHidden ? QStringLiteral(
                    "the process at its end of the connection cannot be looked at by this user")
                                   : QStringLiteral("no process holds its end of the connection")};
        }
        // Every holder has to pass, since any of them may be the one that serves the connection.
        for (const qint64 pid : holders.pids) {
            const QString objection = objectionTo(pid);
            if (!objection.isEmpty())
                return {false,
                    QStringLiteral("the process at its end of the connection, ") + objection};
        }
    }
    return {true, {}};
}
