#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One HTTP POST of a ping and how it ended. The program reaches it through the pings module
// (RunPings.cpp), so that Qt Network and the libraries under it load only in a run that pings,
// never in the window or a run without a ping address.
class PingTransport {
public:
    struct Answer {
        // False when no answer came within the time; the request was then given up.
        bool finished = false;
        // The HTTP status, 0 when none came (no connection, a broken transfer).
        int status = 0;
        // True when the transfer itself had no error.
        bool transferred = false;
        QString reasonPhrase;
        QString errorText;
    };

    virtual ~PingTransport() = default;
    virtual Answer post(const QUrl& url, const QByteArray& body, int timeoutMs) = 0;
};

// What the module exports, under this name, unmangled: a new transport, the caller's to delete.
using PingTransportFactory = PingTransport* (*)();
inline constexpr char kPingTransportFactoryName[] = "dbbackup_new_ping_transport";
