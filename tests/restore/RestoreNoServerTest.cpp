#include "ScriptedRestoreView.h"

#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"
#include "support/FileContent.h"

#include "firebird/ServiceManager.h"
#include "restore/RestoreRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port on 127.0.0.1 that is bound but never listened on, so a connection to it is refused
// for as long as this lives.
class RefusingPort {
public:
    RefusingPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0
            || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot reserve a port");
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The client library reads its configuration when it is first loaded, so this process points it
// at a root of its own, where the server of this machine is configured on a port nobody serves.
TEST(RestoreNoServerTest, NoServerOnThisMachineGivesTheStartMessageEveryTime)
{
    const RefusingPort port;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("lock")));
    QFile config(root.filePath(QStringLiteral("firebird.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QByteArray("RemoteServicePort = ") + QByteArray::number(port.port()) + "\n");
    config.close();
    qputenv("FIREBIRD", root.path().toLocal8Bit());
    qputenv("FIREBIRD_LOCK", root.filePath(QStringLiteral("lock")).toLocal8Bit());

    const QString source = root.filePath(QStringLiteral("backup.gbk"));
    ASSERT_TRUE(writeContent(source, BackupBytes::smallestWhole()));
    QStringList journal;
    ScriptedRestoreView view(journal);
    RestoreInput fields = scriptedRestoreFields();
    fields.source = source;
    fields.target = root.filePath(QStringLiteral("new.gdb"));
    fb::ServiceManager service("fbclient.dll");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        journal.clear();

        RestoreRun(service, view).run(fields);

        EXPECT_EQ(view.boxes().last(), QStringLiteral("message: ") + kRestoreStartFailed);
        EXPECT_TRUE(view.log.isEmpty());
        EXPECT_TRUE(view.restoreEnabled);
        EXPECT_EQ(view.busyDepth, 0);
        EXPECT_FALSE(service.active());
    }
}

} // namespace
