/*
 * Keeps each HTTP request sent to a loopback port for the test to look at, and answers with a
 * canned status. Bytes gather in one buffer per socket until the head and the declared body are
 * there; then the request is stored, before any answer is written. It works on the event loop of
 * the thread that made it, so that loop has to turn while a client waits.
 */
#pragma once

// A small HTTP server on 127.0.0.1 that records the requests it is sent, for the pings of a run.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <utility>
#include <vector>

struct Request {
    QString method;
    QString path;
    QString contentType;
    QByteArray body;
};

// Answers each request with the next status of its list (the last one again when the list is
// used up), or, with no status at all, takes the connection and never answers.
class RecordingServer {
public:
    explicit RecordingServer(QList<int> statuses = {200})
        : m_statuses(std::move(statuses))
    {
        // No port is given, so the system picks a free one, which url() reads back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                m_sockets.emplace_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(*socket); });
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    int connections = 0;
    QList<Request> requests;

private:
    void read(QTcpSocket& socket)
    {
        QByteArray& buffer = m_buffers[&socket];
        buffer += socket.readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        qsizetype length = 0;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = QString::fromLatin1(first.value(0));
        request.path = QString::fromLatin1(first.value(1));
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = QString::fromLatin1(value);
        }
        // The 4 counts the bytes that end the head: with end at 100 and a length of 20, nothing is
        // stored before 124 bytes are in.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.clear();
        requests.append(request);
        if (m_statuses.isEmpty())
            return;
        // With {503, 500, 200} the third request takes 200, which stays in the list and serves a
        // fourth too.
        const int status = m_statuses.size() > 1 ? m_statuses.takeFirst() : m_statuses.first();
        socket.write(QStringLiteral(
            "HTTP/1.1 %1 Whatever\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK")
                         .arg(status)
                         .toLatin1());
        socket.disconnectFromHost();
    }

    QList<int> m_statuses;
    QTcpServer m_server;
    // Declared after m_server so that the sockets are destroyed first: they are its children, and
    // it would otherwise delete them before their owners do.
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
