#pragma once

#include "support/TestServer.h"

#include <QString>

#include <memory>

// A second private Firebird server, made and started by scripts/fbserver as the test server is
// and listening on 127.0.0.1 as it does, but in a mount namespace of its own in which one folder
// of this machine is covered by another: at `folder` the server sees what this machine has at
// `shownThere`. So it is reached as "localhost/<port>" and yet sees other files than this
// machine at the same path, as a server in a container published on a local port does. Making
// the namespace takes root (unshare, mount). The server and its root go when this goes.
class MountNamespaceServer {
public:
    // `root` must not exist yet; throws std::runtime_error with the script's words when the
    // server does not start.
    MountNamespaceServer(QString root, const QString& folder, const QString& shownThere);
    ~MountNamespaceServer();
    MountNamespaceServer(const MountNamespaceServer&) = delete;
    MountNamespaceServer& operator=(const MountNamespaceServer&) = delete;

    const TestServer& server() const { return *m_server; }

    // Why no such server can be made here (not root); empty when it can. A root that may not
    // make a mount namespace is no reason: the server then fails to start with unshare's words,
    // and the test with it.
    static QString unavailable();

private:
    QString m_root;
    std::unique_ptr<TestServer> m_server;
};
