#pragma once

#include "support/TestServer.h"

#include <QString>

// What the fault tests need of the test server beyond TestServer: whether the server answers,
// and the server process itself.
class FaultServer : public TestServer {
public:
    using TestServer::TestServer;

    // The port of "host/port", 3050 without one.
    quint16 port() const;

    // True once the service manager takes an attach with the test credentials.
    bool answers() const;
    // The server the guardian runs now, by the pid it wrote; 0 when there is none.
    int serverPid() const;
};
