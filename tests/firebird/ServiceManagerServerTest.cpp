/*
 * Drives the real service component against a running Firebird server, from attach through start
 * and reads to detach, and checks the databases and files that result. Each test begins with a
 * small source database, and gbak often makes or restores the other side of a backup, so the
 * component is not judged by its own work alone. Settings can change only while the service is
 * detached, while start and the reads that ask the server need an attachment; the tests cover both
 * sides of that rule as well as failures at each stage.
 */
#include "ExpectError.h"
#include "ServerFixture.h"

#include "firebird/ParameterBlocks.h"
#include "firebird/ServiceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using ::testing::HasSubstr;

namespace {

const char kWrongCredentials[] = "Your user name and password are not defined";

class ServiceManagerServerTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        source = path("source.fdb");
        createDatabase(source,
            "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20));\n"
            "CREATE INDEX T_NAME ON T (NAME);\n"
            "INSERT INTO T VALUES (1, 'one');\n"
            "INSERT INTO T VALUES (2, 'two');\n"
            "INSERT INTO T VALUES (3, 'three');\n");
    }

    void setUpTcp(fb::ServiceManager& service, const std::string& server)
    {
        service.setProtocol(fb::Protocol::TCP);
        service.setServerName(server);
        service.setParams(credentials());
    }

    // Sets no server name, because the local address of the service manager contains none.
    void setUpLocal(fb::ServiceManager& service, const std::string& password)
    {
        service.setProtocol(fb::Protocol::Local);
        service.setParams(credentialsWithPassword(password));
    }

    // Every line up to and including the empty one that ends the output.
    static std::vector<std::string> readToEnd(fb::Service& service)
    {
        // The end is tested before each read, so the empty line that sets it is still kept as the
        // last element. If the output has already ended, the loop does not run and the list is
        // empty.
        std::vector<std::string> lines;
        while (!service.eof())
            lines.push_back(service.nextLine());
        return lines;
    }

    // The columns and rows come back run together: (1, 'one'), (2, 'two') and (3, 'three') read as
    // "1one2two3three". The ORDER BY keeps the text independent of how a restore stored the rows.
    std::string rowsOf(const std::string& database)
    {
        return query(database, "SELECT ID, NAME FROM T ORDER BY ID;");
    }

    static fb::blocks::RestoreRequest restoreOf(
        const std::string& backup, const std::string& database, bool verbose = false)
    {
        fb::blocks::RestoreRequest request;
        request.backupFile = backup;
        request.databaseFile = database;
        request.verbose = verbose;
        return request;
    }

    std::string source;
};

TEST_F(ServiceManagerServerTest, TcpBackupWritesAFileGbakRestores)
{
    const std::string backup = path("back_up.gbk");
    fb::ServiceManager service("gds32.dll");
    setUpTcp(service, serverName);
    service.attach();
    ASSERT_TRUE(service.active());
    service.start(fb::blocks::backupRequest(source, backup));
    EXPECT_FALSE(service.eof());

    // Without verbose output the server sends no text, only the end of the output.
    EXPECT_EQ(readToEnd(service), std::vector<std::string>{""});
    // A read past the end yields another empty line and leaves the end set; it is not an error.
    EXPECT_EQ(service.nextLine(), "");
    EXPECT_TRUE(service.eof());
    service.detach();
    EXPECT_FALSE(service.active());
    // Detached, so an answer here cannot have come from the server.
    EXPECT_EQ(service.nextLine(), "");
    EXPECT_NO_THROW(service.detach());

    const std::string restored = path("restored.fdb");
    gbakRestore(backup, restored);
    // Two empty answers would also be equal, so the literal in the next check proves that the rows
    // are really there.
    EXPECT_EQ(rowsOf(restored), rowsOf(source));
    EXPECT_EQ(rowsOf(restored), "1one2two3three");
}

TEST_F(ServiceManagerServerTest, EachStartClearsTheEndOfOutput)
{
    const std::string backup = path("back_up.gbk");
    fb::ServiceManager service("gds32.dll");
    setUpTcp(service, serverName);
    service.attach();
    service.start(fb::blocks::backupRequest(source, backup));
    readToEnd(service);
    ASSERT_TRUE(service.eof());

    // A verbose restore over TCP talks, line by line, on the same attachment.
    service.start(fb::blocks::restoreRequest(restoreOf(backup, path("verbose.fdb"), true)));
    // Were the end of the backup's output still set here, readToEnd would return at once with no
    // lines and the restore would go unread.
    EXPECT_FALSE(service.eof());
    const std::vector<std::string> lines = readToEnd(service);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "");
    // The bound leaves out the closing empty line: with three lines, indexes 0 and 1 must hold
    // text and index 2 is the end marker.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_FALSE(lines[i].empty()) << "line " << i;
    EXPECT_THAT(lines.front(), HasSubstr("gbak:"));
    service.detach();
    EXPECT_EQ(rowsOf(path("verbose.fdb")), "1one2two3three");
}

TEST_F(ServiceManagerServerTest, RefusesChangesWhileAttached)
{
    fb::ServiceManager service("gds32.dll");
    setUpTcp(service, serverName);
    service.attach();
    const char* const attached = "Cannot perform operation -- service is attached";
    expectError([&] { service.setServerName("elsewhere"); }, attached);
    expectError([&] { service.setProtocol(fb::Protocol::Local); }, attached);
    expectError([&] { service.setParams({"user_name=x", "password=y"}); }, attached);
    expectError([&] { service.attach(); }, attached);
    // The refusals must also change nothing: the name, the protocol and the attachment are those
    // from before the four calls.
    EXPECT_EQ(service.serverName(), serverName);
    EXPECT_EQ(service.protocol(), fb::Protocol::TCP);
    EXPECT_TRUE(service.active());

    service.detach();
    EXPECT_NO_THROW(service.setServerName("elsewhere"));
}

TEST_F(ServiceManagerServerTest, RefusedAttachLeavesItDetached)
{
    struct {
        const char* name;
        std::string server;
        std::string password;
        std::string error;
    } cases[] = {
        {"wrong password", serverName, secret + "x", kWrongCredentials},
        {"nothing listening", "localhost/1", secret, "Unable to complete network request to host"},
    };
    for (const auto& c : cases) {
        fb::ServiceManager service("gds32.dll");
        // The protocol is not set here, so these attaches use the default, TCP.
        service.setServerName(c.server);
        service.setParams(credentialsWithPassword(c.password));
        expectError([&] { service.attach(); }, c.error);
        // An attached service refuses its setters, so setUpTcp below also depends on the failed
        // attach having left this one detached.
        EXPECT_FALSE(service.active()) << c.name;

        // Nothing of the refused attach is left over: the next one with good settings works.
        setUpTcp(service, serverName);
        service.attach();
        EXPECT_TRUE(service.active()) << c.name;
    }
}

// At the first read or at the start, with the same text, as this server does it: Firebird 3
// mostly at the read, its own thread now and then finding the database missing before the start
// has returned; Firebird 4 at the start.
TEST_F(ServiceManagerServerTest, MissingDatabaseFailsAtTheFirstReadOrTheStart)
{
    fb::ServiceManager service("gds32.dll");
    setUpTcp(service, serverName);
    service.attach();
    // Cleared only once start has returned. After the failure it is true if start threw and false
    // if the read did, and that moment is then compared with what this server is known to do.
    bool refusedAtTheStart = true;
    expectError(
        [&] {
            service.start(fb::blocks::backupRequest(path("missing.fdb"), path("back_up.gbk")));
            refusedAtTheStart = false;
            service.nextLine();
        },
        "I/O error during \"open\" operation for file \"" + path("missing.fdb"));
    EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, refusedAtTheStart), "");
    // The failure itself has detached the service. The end of the output stays unset because none
    // was read, the next read is refused for want of an attachment, and the setter is accepted
    // again.
    EXPECT_FALSE(service.active());
    EXPECT_FALSE(service.eof());
    expectError([&] { service.nextLine(); }, "Cannot perform operation -- service is not attached");
    EXPECT_NO_THROW(service.setServerName(serverName));
}

TEST_F(ServiceManagerServerTest, LocalRestoreGoesThroughTheServer)
{
    const std::string backup = path("source.gbk");
    gbakBackup(source, backup);
    const std::string restored = path("restored.gdb");

    fb::ServiceManager service("fbclient.dll");
    setUpLocal(service, secret);
    service.attach();
    service.start(fb::blocks::restoreRequest(restoreOf(backup, restored)));
    const std::vector<std::string> lines = readToEnd(service);
    EXPECT_EQ(lines.back(), "");
    service.detach();

    // Created by the server, as the owner of the databases it creates over TCP, and open to it.
    struct stat restoredInfo {};
    struct stat sourceInfo {};
    ASSERT_EQ(stat(restored.c_str(), &restoredInfo), 0);
    ASSERT_EQ(stat(source.c_str(), &sourceInfo), 0);
    EXPECT_EQ(restoredInfo.st_uid, sourceInfo.st_uid);
    EXPECT_EQ(rowsOf(restored), "1one2two3three");
}

TEST_F(ServiceManagerServerTest, LocalRestoreChecksThePassword)
{
    const std::string backup = path("source.gbk");
    gbakBackup(source, backup);
    const std::string restored = path("restored.gdb");

    fb::ServiceManager service("fbclient.dll");
    setUpLocal(service, secret + "x");
    // All three steps share one block because the password may be refused at any of them; what
    // counts is the text and that no database file appears.
    expectError(
        [&] {
            service.attach();
            service.start(fb::blocks::restoreRequest(restoreOf(backup, restored)));
            readToEnd(service);
        },
        kWrongCredentials);
    EXPECT_FALSE(service.active());
    EXPECT_FALSE(std::filesystem::exists(restored));
}

} // namespace
