/*
 * Streams backups from the server into the test and feeds restores from bytes the test holds, then
 * checks them against files written on the server's side and rows read from the databases. A
 * backup is read chunk by chunk until readBackupChunk returns false; a restore is driven by
 * nextLineFeeding, which calls a source for bytes and returns the server's output lines. The later
 * tests break either end, the server's or the caller's, and require the original error to come
 * through and the service to end up detached.
 */
#include "ExpectError.h"
#include "StreamFixture.h"

#include "support/FileContent.h"

#include "firebird/ParameterBlocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

class ServiceStreamServerTest : public StreamFixture {
protected:
    QString qt(const std::string& text) const { return QString::fromStdString(text); }
    std::string bytesOf(const std::string& file) const { return contentOf(qt(file)).toStdString(); }
    // Returns nothing because ASSERT_TRUE can be used only in a function returning void.
    void write(const std::string& file, const std::string& bytes) const
    {
        ASSERT_TRUE(writeContent(qt(file), QByteArray::fromStdString(bytes))) << file;
    }
    // Made by gbak and not by streamedBackup, so the restore tests that use it do not lean on the
    // code that streams backups.
    std::string serverBackup(const std::string& name) const
    {
        const std::string file = path(name);
        gbakBackup(source, file);
        return bytesOf(file);
    }
};

// The backup header's attributes (src/burp/burp.h): the record type, then tag, one-byte length
// and value each, up to att_end. The byte range of att_backup_date's value.
std::pair<std::size_t, std::size_t> headerDate(const std::string& backup)
{
    constexpr unsigned char kAttEnd = 0;
    constexpr unsigned char kAttBackupDate = 1;
    // Index 0 is the record type, so the first tag is at 1. If that attribute has length 4, its
    // value fills bytes 3 to 6, the range is {3, 7} with the end excluded, and the next tag is at
    // 7.
    std::size_t at = 1;
    while (at + 1 < backup.size() && static_cast<unsigned char>(backup[at]) != kAttEnd) {
        // The loop's bound keeps this byte inside the string. Without the cast, a length above 127
        // could turn negative where char is signed and become a huge size.
        const std::size_t length = static_cast<unsigned char>(backup[at + 1]);
        if (static_cast<unsigned char>(backup[at]) == kAttBackupDate)
            return {at + 2, at + 2 + length};
        at += 2 + length;
    }
    // An empty range stands for a header without a date; the caller detects it by the end not
    // being greater than the beginning.
    return {0, 0};
}

TEST_F(ServiceStreamServerTest, ABackupStreamedHereIsTheServersOwnFilePastItsTimeStamp)
{
    int chunks = 0;
    const std::string streamed = streamedBackup(source, &chunks);
    const std::string serverFile = path("server.gbk");
    {
        fb::ServiceManager service("gds32.dll");
        attach(service);
        service.start(fb::blocks::backupRequest(source, serverFile));
        // The server works on after start has returned, so its output is read to the end before
        // the file is opened.
        while (!service.eof())
            service.nextLine();
    }
    const std::string written = bytesOf(serverFile);

    // With a single chunk, the joining of chunks would go untested.
    EXPECT_GT(chunks, 1);
    // Has to stop the test on a mismatch, because the loop below indexes both strings by the
    // length of one.
    ASSERT_EQ(streamed.size(), written.size());
    const auto [dateBegin, dateEnd] = headerDate(written);
    ASSERT_GT(dateEnd, dateBegin) << "no backup date in the server's file";
    // The date sits at the same place in both, so one range serves for the two strings.
    EXPECT_EQ(headerDate(streamed), headerDate(written));
    for (std::size_t i = 0; i < written.size(); ++i) {
        // The two backups are made at different moments, so bytes may differ inside the date's
        // value and nowhere else.
        if (streamed[i] != written[i]) {
            ASSERT_TRUE(i >= dateBegin && i < dateEnd) << "the files differ at byte " << i;
        }
    }

    const std::string local = path("streamed.gbk");
    write(local, streamed);
    gbakRestore(local, path("restored.fdb"));
    EXPECT_EQ(fillerOf(path("restored.fdb")), fillerOf(source));
    // Pins the content itself, since the comparison before it would also pass on two equally wrong
    // answers.
    EXPECT_EQ(fillerOf(source), "20000199990000");
}

TEST_F(ServiceStreamServerTest, TheEndOfTheStreamIsKeptUntilTheNextStart)
{
    fb::ServiceManager service("gds32.dll");
    attach(service);
    service.start(fb::blocks::streamedBackupRequest(source));
    std::string chunk;
    std::size_t total = 0;
    while (service.readBackupChunk(chunk))
        total += chunk.size();
    EXPECT_TRUE(service.eof());
    EXPECT_GT(total, 0u);
    // Old content shows that a read past the end clears the buffer as well as returning false
    // again.
    chunk = "left over";
    EXPECT_FALSE(service.readBackupChunk(chunk));
    EXPECT_EQ(chunk, "");

    // The same attachment streams again, from the start.
    service.start(fb::blocks::streamedBackupRequest(source));
    EXPECT_FALSE(service.eof());
    std::size_t again = 0;
    while (service.readBackupChunk(chunk))
        again += chunk.size();
    // Compares sizes only, since the two streams may carry different time stamps.
    EXPECT_EQ(again, total);
    service.detach();
}

TEST_F(ServiceStreamServerTest, ARestoreFedFromHereCreatesTheDatabaseWithTheSameRows)
{
    const std::string backup = serverBackup("source.gbk");
    fb::blocks::RestoreRequest plain;
    plain.databaseFile = path("plain.fdb");
    const struct {
        const char* name;
        std::string request;
        std::string database;
        std::string someLine;
    } cases[] = {
        {"into smaller pages", fb::blocks::streamedRestoreRequest(plain), plain.databaseFile,
            "gbak:Reducing the database page size from 8192 bytes to 4096 bytes "},
        {"a verbose trial restore", fb::blocks::streamedTrialRestoreRequest(path("trial.fdb")),
            path("trial.fdb"), "gbak:   20000 records restored "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fb::ServiceManager service("gds32.dll");
        attach(service);
        const std::vector<std::string> lines = feedRestore(service, c.request, backup);
        // A line particular to this restore shows that the server's output is collected while the
        // bytes are being fed.
        EXPECT_THAT(lines, Contains(c.someLine));
        service.detach();
        EXPECT_EQ(fillerOf(c.database), "20000199990000");
    }
}

TEST_F(ServiceStreamServerTest, ALocalRestoreFedFromHereGoesThroughTheServer)
{
    const std::string backup = serverBackup("source.gbk");
    fb::blocks::RestoreRequest request;
    request.databaseFile = path("local.fdb");
    fb::ServiceManager service("fbclient.dll");
    // No server name goes with the local protocol, but the credentials are still needed.
    service.setProtocol(fb::Protocol::Local);
    service.setParams(credentials());
    service.attach();
    feedRestore(service, fb::blocks::streamedRestoreRequest(request), backup);
    service.detach();
    EXPECT_EQ(fillerOf(request.databaseFile), "20000199990000");
}

TEST_F(ServiceStreamServerTest, RefusedStreamsFailWithTheServersTextAndLeaveItDetached)
{
    const std::string backup = serverBackup("source.gbk");
    const std::string existing = path("existing.fdb");
    createDatabase(existing, "CREATE TABLE KEPT (ID INTEGER);\nINSERT INTO KEPT VALUES (7);\n");
    const auto restoreInto = [this](const std::string& database) {
        fb::blocks::RestoreRequest request;
        request.databaseFile = path(database);
        return fb::blocks::streamedRestoreRequest(request);
    };
    const struct {
        const char* name;
        std::string password;
        std::string request;
        std::string bytes; // fed to a restore; none for a backup
        std::string error;
    } cases[] = {
        {"backup with a wrong password", secret + "x", fb::blocks::streamedBackupRequest(source),
            "", "Your user name and password are not defined"},
        {"backup of a missing database", secret,
            fb::blocks::streamedBackupRequest(path("missing.fdb")), "",
            "I/O error during \"open\" operation for file \"" + path("missing.fdb")},
        {"restore of bytes that are no backup", secret, restoreInto("junk.fdb"),
            std::string(100000, 'j'), "expected backup description record"},
        // Unlike a cut file the server reads itself, which it restores in part without a word.
        {"restore of a backup cut in half", secret, restoreInto("cut.fdb"),
            backup.substr(0, backup.size() / 2),
            "Unexpected I/O error while reading from backup file"},
        {"restore onto an existing database", secret, fb::blocks::streamedRestoreRequest([&] {
             // Built in place because restoreInto puts its argument through path(), and `existing`
             // is already a full path.
             fb::blocks::RestoreRequest request;
             request.databaseFile = existing;
             return request;
         }()),
            backup, "already exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fb::ServiceManager service("gds32.dll");
        service.setServerName(serverName);
        service.setParams(credentialsWithPassword(c.password));
        std::size_t received = 0;
        expectError(
            [&] {
                // Inside the checked block because a wrong password may be refused at the attach,
                // before any request is started.
                service.attach();
                // Empty bytes choose the backup branch, so a row for a restore must supply at
                // least one byte.
                if (c.bytes.empty()) {
                    service.start(c.request);
                    fb::readBackupStream(
                        service, [&](std::string_view chunk) { received += chunk.size(); });
                } else {
                    feedRestore(service, c.request, c.bytes);
                }
            },
            c.error);
        // For the backups this proves that no data reached the sink before the error; the restore
        // rows never add to it.
        EXPECT_EQ(received, 0u);
        EXPECT_FALSE(service.active());
    }
    // The refused restore must leave the database it was aimed at as it was, with its one row
    // still readable.
    EXPECT_EQ(query(existing, "SELECT ID FROM KEPT;"), "7");
}

TEST_F(ServiceStreamServerTest, AFailingEndHereDetachesSoTheServerStops)
{
    const std::string backup = serverBackup("source.gbk");
    // Shared by the two restore rows that follow, whose lambdas hold it by reference and set the
    // file name just before they start.
    fb::blocks::RestoreRequest request;
    const struct {
        const char* name;
        std::function<void(fb::ServiceManager&)> run;
        std::string error;
    } cases[] = {
        {"a sink that cannot write",
            [&](fb::ServiceManager& service) {
                service.start(fb::blocks::streamedBackupRequest(source));
                fb::readBackupStream(
                    service, [](std::string_view) { throw std::runtime_error("disk full"); });
            },
            "disk full"},
        {"a source that cannot read",
            [&](fb::ServiceManager& service) {
                request.databaseFile = path("unread.fdb");
                service.start(fb::blocks::streamedRestoreRequest(request));
                // No loop around it: the very first read is expected to ask the source for bytes.
                service.nextLineFeeding([](char*, std::size_t) -> std::size_t {
                    throw std::runtime_error("read error");
                });
            },
            "read error"},
        {"a source that puts more than it was given room for",
            [&](fb::ServiceManager& service) {
                request.databaseFile = path("overfed.fdb");
                service.start(fb::blocks::streamedRestoreRequest(request));
                // Only the returned count is too large. Nothing is written to the buffer, so the
                // test does not itself overrun it.
                service.nextLineFeeding([](char*, std::size_t room) { return room + 1; });
            },
            "The backup's source gave more bytes than the server asked for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fb::ServiceManager service("gds32.dll");
        attach(service);
        try {
            c.run(service);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& error) {
            // Compares the whole text, so an exception thrown by the caller's own sink or source
            // must arrive with no words added.
            EXPECT_EQ(error.what(), c.error);
        }
        EXPECT_FALSE(service.active());
        EXPECT_NO_THROW(service.detach());
    }
    // Nothing of those runs holds the server: the next stream works in full.
    EXPECT_EQ(streamedBackup(source).size(), backup.size());
}

} // namespace
