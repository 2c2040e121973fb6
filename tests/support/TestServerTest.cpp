/*
 * Runs the TestServer helpers against the real server and checks their results from outside: by
 * file owner, by rows read back and by the text of errors. The tests of the fixture each make
 * their databases under fresh names from uniquePath, so they do not depend on each other's files
 * or order. The environment test needs no server, since it builds its settings by hand.
 */
#include "support/TestServer.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// getpwnam's entry lives in static storage that a later call may overwrite, so only the uid is
// handed out.
uid_t firebirdUid()
{
    const passwd* entry = getpwnam("firebird");
    if (!entry)
        throw std::runtime_error("there is no user firebird on this machine");
    return entry->pw_uid;
}

uid_t ownerOf(const QString& path)
{
    struct stat info {};
    if (stat(path.toLocal8Bit().constData(), &info) != 0)
        throw std::runtime_error("cannot stat " + path.toStdString());
    return info.st_uid;
}

// The Cyrillic name shows whether text survives the way into a WIN1251 database and back, which
// plain ASCII would not.
const char* const kPeopleDdl =
    "create table people (id integer not null primary key, name varchar(40));\n"
    "insert into people values (1, 'Анна');\n"
    "insert into people values (2, 'Boris');\n";

class TestServerTest : public ::testing::Test {
protected:
    TestServer server;
};

TEST(TestServerEnvironmentTest, RefusesToGuessAMissingSetting)
{
    const QStringList names{"DBBACKUP_TEST_SERVER", "DBBACKUP_TEST_USER", "DBBACKUP_TEST_PASSWORD",
        "DBBACKUP_TEST_DIR", "DBBACKUP_TEST_FBROOT"};
    for (const QString& missing : names) {
        QProcessEnvironment environment;
        // The folder setting names a real folder, so that the removed variable is the one thing to
        // complain about.
        for (const QString& name : names)
            environment.insert(name, name == "DBBACKUP_TEST_DIR" ? QDir::tempPath() : "set");
        environment.remove(missing);
        try {
            TestServer server(environment);
            // ADD_FAILURE records the failure without throwing, so the loop still tries the
            // remaining settings.
            ADD_FAILURE() << "no error without " << missing.toStdString();
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(missing.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find("scripts/test"), std::string::npos) << message;
        }
    }
}

TEST_F(TestServerTest, DatabaseIsMadeByTheServerAndReadsBackItsRows)
{
    const QString first = server.uniquePath("people", "fdb");
    // The first file does not exist yet, so looking at the disk alone could not keep the two names
    // apart. Equal names would make the second createDatabase fail.
    const QString second = server.uniquePath("people", ".fdb");
    server.createDatabase(first, kPeopleDdl);
    server.createDatabase(second, kPeopleDdl);

    for (const QString& path : {first, second}) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(server.workDir()).absoluteFilePath());
        EXPECT_EQ(ownerOf(path), firebirdUid())
            << path.toStdString() << " was not created by the server";
        const QString rows = server.isql(path, "select name from people order by id;");
        EXPECT_TRUE(rows.contains("Анна")) << rows.toStdString();
        EXPECT_TRUE(rows.contains("Boris")) << rows.toStdString();
    }
}

TEST_F(TestServerTest, BackupRestoresToTheSameRows)
{
    const QString database = server.uniquePath("source", "fdb");
    const QString backup = server.uniquePath("source", "gbk");
    const QString restored = server.uniquePath("restored", "fdb");
    server.createDatabase(database, kPeopleDdl);

    server.gbakBackup(database, backup);
    server.gbakRestore(backup, restored);

    // A file that gbak wrote as a client would belong to the user running the test, so the owner
    // tells which side wrote it.
    EXPECT_EQ(ownerOf(backup), firebirdUid());
    EXPECT_EQ(ownerOf(restored), firebirdUid());
    const QString query = "select id, name from people order by id;";
    // Comparing the two outputs, not a fixed text, leaves isql's column layout out of the test.
    EXPECT_EQ(server.isql(restored, query), server.isql(database, query));
}

// The service manager's answer and the engine's own, through SQL, name one version.
TEST_F(TestServerTest, MajorVersionIsTheEnginesOwn)
{
    const QString database = server.uniquePath("version", "fdb");
    server.createDatabase(database);

    const QString engine = server.query(
        database, "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database;");

    const int major = server.majorVersion();
    EXPECT_TRUE(major == 3 || major == 4) << major;
    // The engine gives a dotted version; its first section, "4" of "4.x.y", is the major number.
    EXPECT_EQ(engine.section(QLatin1Char('.'), 0, 0), QString::number(major))
        << engine.toStdString();
}

TEST_F(TestServerTest, ToolFailuresCarryTheServersMessage)
{
    const QString database = server.uniquePath("failures", "fdb");
    server.createDatabase(database);

    // Turns a thrown message into text to search. "no error" contains none of the phrases looked
    // for below, so a call that wrongly succeeds fails its expectation too.
    const auto failure = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    };

    EXPECT_NE(failure([&] {
        server.isql(database, "select * from no_such_table;");
    }).find("Table unknown"),
        std::string::npos);
    // The database already exists at this path, so making it again must be refused.
    EXPECT_NE(
        failure([&] { server.createDatabase(database); }).find("File exists"), std::string::npos);
    EXPECT_NE(failure([&] {
        // uniquePath only makes up a name, so there is no backup file here to open.
        server.gbakRestore(server.uniquePath("missing", "gbk"), server.uniquePath("x", "fdb"));
    }).find("cannot open backup file"),
        std::string::npos);

    // Everything but the password stays valid, so the login is what the server refuses.
    QProcessEnvironment wrongPassword = QProcessEnvironment::systemEnvironment();
    wrongPassword.insert("DBBACKUP_TEST_PASSWORD", server.password() + "-wrong");
    const TestServer refused(wrongPassword);
    EXPECT_NE(
        failure([&] { refused.isql(database, "select 1 from rdb$database;"); }).find("password"),
        std::string::npos);
}

} // namespace
