// The server killed in the middle of a stream; its guardian starts it again. These tests run
// while no other test does, since every other one would lose its server for that moment.
#include "ExpectError.h"
#include "StreamFixture.h"

#include "support/FaultServer.h"

#include "firebird/ParameterBlocks.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <signal.h>

namespace {

class ServiceStreamKillServerTest : public StreamFixture {
protected:
    // Kills the server once, then waits for its guardian to start it again.
    void killServer()
    {
        const int victim = faultServer.serverPid();
        ASSERT_GT(victim, 0) << "no running server named in " << faultServer.fbRoot().toStdString()
                             << "/run/firebird.pid";
        ASSERT_EQ(::kill(victim, SIGKILL), 0);
        killed = victim;
    }
    void TearDown() override
    {
        if (killed == 0)
            return;
        const QDeadlineTimer deadline(std::chrono::minutes(1));
        while (!faultServer.answers() && !deadline.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(faultServer.answers())
            << "the guardian did not bring the server back within a minute";
        EXPECT_NE(faultServer.serverPid(), killed);
    }

    const FaultServer faultServer;
    int killed = 0;
};

// The error must reach the caller: a stream the server stopped sending is no shorter success.
TEST_F(ServiceStreamKillServerTest, ABackupStreamWhoseServerIsKilledFails)
{
    const std::size_t whole = streamedBackup(source).size();
    fb::ServiceManager service("gds32.dll");
    attach(service);
    service.start(fb::blocks::streamedBackupRequest(source));
    std::size_t received = 0;
    expectError(
        [&] {
            fb::readBackupStream(service, [&](std::string_view chunk) {
                if (received == 0 && !chunk.empty())
                    killServer();
                received += chunk.size();
            });
        },
        "Error reading data from the connection");
    EXPECT_GT(killed, 0);
    EXPECT_LT(received, whole);
    EXPECT_FALSE(service.active());
}

TEST_F(ServiceStreamKillServerTest, ARestoreStreamWhoseServerIsKilledFails)
{
    const std::string bytes = streamedBackup(source);
    fb::blocks::RestoreRequest request;
    request.databaseFile = path("restored.fdb");
    fb::ServiceManager service("gds32.dll");
    attach(service);
    service.start(fb::blocks::streamedRestoreRequest(request));
    std::size_t sent = 0;
    const fb::BackupSource killingSource = [&](char* buffer, std::size_t room) {
        if (sent > 0 && killed == 0)
            killServer();
        const std::size_t count = std::min(room, bytes.size() - sent);
        std::memcpy(buffer, bytes.data() + sent, count);
        sent += count;
        return count;
    };
    expectError(
        [&] {
            while (!service.eof())
                service.nextLineFeeding(killingSource);
        },
        "Error reading data from the connection");
    EXPECT_GT(killed, 0);
    EXPECT_LT(sent, bytes.size());
    EXPECT_FALSE(service.active());
}

} // namespace
