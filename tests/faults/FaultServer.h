#pragma once

#include "support/TestServer.h"

#include <QString>

// What the fault tests need of the test server beyond TestServer: a small database to work on
// and its rows, whether the server answers, and the server process itself.
class FaultServer : public TestServer {
public:
    using TestServer::TestServer;

    // The port of "host/port", 3050 without one.
    quint16 port() const;

    // A database whose stock table holds three rows and has an index of its own; moreSql adds
    // to it.
    void createStockDatabase(const QString& path, const QString& moreSql = QString()) const;
    // The stock rows as "1:first 2:second 3:third".
    QString stockRows(const QString& path) const;
    static QString expectedStockRows();
    // What sql prints, heading off, blanks squeezed.
    QString query(const QString& path, const QString& sql) const;

    // True once the service manager takes an attach with the test credentials.
    bool answers() const;
    // The server the guardian runs now, by the pid it wrote; 0 when there is none.
    int serverPid() const;
};
