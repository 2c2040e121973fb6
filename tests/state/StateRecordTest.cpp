/*
 * Checks the record that StateRecord keeps for each pair of server and database: the last attempt,
 * the last success and the last passed verify, in one JSON file per pair. An update changes its
 * own part, keeps the others and returns the merged state; readFor and readAll fetch states back
 * from the folder. The helpers at the top build values with fixed times, and the fixture gives
 * each test an empty folder. Since an update builds on what is already stored, one test lets
 * several threads write while another reads, looking for lost updates and half-written files.
 */
#include "state/StateRecord.h"

#include "support/FileContent.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Operation = DatabaseState::Operation;

const QString kServer = QStringLiteral("localhost/3050");
const QString kSales = QStringLiteral("/var/db/sales.fdb");
const QString kStock = QStringLiteral("/var/db/stock.fdb");

// The offset in the text is kept, so the times denote the same instant in whatever time zone the
// tests run. A text that does not parse gives an invalid QDateTime, not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

DatabaseState::Success success(const QString& file, const char* time = "2026-12-30T22:00:01+03:00")
{
    return {at(time), file, 123456789, 42.5};
}

// The default time is a day after that of success(), so a failure recorded after a success is also
// the later event.
DatabaseState::Attempt failure(const QString& line, const char* time = "2026-12-31T22:00:01+03:00")
{
    return {at(time), Operation::Backup, false, line};
}

DatabaseState::PassedVerify verify(
    const QString& file, const char* time = "2026-12-30T22:05:10+03:00")
{
    return {at(time), file};
}

unsigned modeOf(const QString& path)
{
    struct stat status {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A path that
    // stat cannot reach gives 0, which none of the expected modes equals.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777u : 0u;
}

// The number at the end of "s-12", -1 for no file.
int numberIn(const QString& file)
{
    // Takes what follows the last dash, so "v-149" gives 149. The -1 lies below the first number
    // written, 0, so a missing record ranks before every real one.
    return file.isEmpty() ? -1 : file.section(u'-', -1).toInt();
}

class StateRecordTest : public ::testing::Test {
protected:
    // `record` has already been built from the path of `home` when this runs, which is also why
    // `home` is declared first. The assertion stops the test if the folder could not be made.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QTemporaryDir home;
    StateRecord record{home.path()};
};

TEST_F(StateRecordTest, AFailureAfterASuccessKeepsTheSuccessAndTheVerify)
{
    record.recordSuccess(
        kServer, kSales, success(QStringLiteral("/srv/b/back_up30-12-2026_22-0.gbk")));
    record.recordVerifyPassed(
        kServer, kSales, verify(QStringLiteral("/srv/b/back_up30-12-2026_22-0.gbk")));
    const DatabaseState left =
        record.recordAttempt(kServer, kSales, failure(QStringLiteral("I/O error for file \"x\"")));

    // The same checks go over the state the update returned and over a fresh read, so what the
    // caller is told and what reached the disk cannot differ in these fields.
    for (const DatabaseState& state : {left, record.readFor(kServer, kSales)}) {
        // An assertion, not an expectation, because the lines below dereference all three parts.
        ASSERT_TRUE(state.lastAttempt && state.lastSuccess && state.lastVerify);
        EXPECT_EQ(state.server, kServer);
        EXPECT_EQ(state.database, kSales);
        EXPECT_FALSE(state.lastAttempt->succeeded);
        EXPECT_EQ(state.lastAttempt->operation, Operation::Backup);
        EXPECT_EQ(state.lastAttempt->time, at("2026-12-31T22:00:01+03:00"));
        EXPECT_EQ(state.lastAttempt->failingLine, QStringLiteral("I/O error for file \"x\""));
        EXPECT_EQ(state.lastSuccess->time, at("2026-12-30T22:00:01+03:00"));
        EXPECT_EQ(state.lastSuccess->file, QStringLiteral("/srv/b/back_up30-12-2026_22-0.gbk"));
        EXPECT_EQ(state.lastSuccess->sizeBytes, 123456789);
        EXPECT_DOUBLE_EQ(state.lastSuccess->durationSeconds, 42.5);
        EXPECT_EQ(state.lastVerify->time, at("2026-12-30T22:05:10+03:00"));
        EXPECT_EQ(state.lastVerify->file, QStringLiteral("/srv/b/back_up30-12-2026_22-0.gbk"));
    }
}

TEST_F(StateRecordTest, ASuccessOrAPassedVerifyIsTheLastAttemptToo)
{
    // A failure goes in first, so that its failing line and its `succeeded` flag are there to be
    // replaced.
    record.recordAttempt(kServer, kSales, failure(QStringLiteral("refused")));
    const DatabaseState saved =
        record.recordSuccess(kServer, kSales, success(QStringLiteral("/srv/b/1.gbk")));
    ASSERT_TRUE(saved.lastAttempt);
    EXPECT_TRUE(saved.lastAttempt->succeeded);
    EXPECT_EQ(saved.lastAttempt->operation, Operation::Backup);
    EXPECT_EQ(saved.lastAttempt->time, saved.lastSuccess->time);

    record.recordVerifyPassed(kServer, kSales, verify(QStringLiteral("/srv/b/1.gbk")));
    const DatabaseState verified = record.readFor(kServer, kSales);
    ASSERT_TRUE(verified.lastAttempt);
    EXPECT_TRUE(verified.lastAttempt->succeeded);
    EXPECT_EQ(verified.lastAttempt->operation, Operation::Verify);
    // Empty again: the "refused" of the first attempt must not live on in a later one that passed.
    EXPECT_EQ(verified.lastAttempt->failingLine, QString());
}

TEST_F(StateRecordTest, DatabasesInterleavedKeepRecordsOfTheirOwn)
{
    // Paths whose readable part of the name is the same, and a server of another case.
    const QString blank = QStringLiteral("/var/db/a b.fdb");
    const QString underscore = QStringLiteral("/var/db/a_b.fdb");
    const QString otherServer = QStringLiteral("LOCALHOST/3050");
    // The updates jump between the three records, so one that landed in the wrong file would
    // change a value checked below.
    record.recordSuccess(kServer, blank, success(QStringLiteral("blank-1")));
    record.recordSuccess(kServer, underscore, success(QStringLiteral("underscore-1")));
    record.recordAttempt(kServer, blank, failure(QStringLiteral("blank failed")));
    record.recordSuccess(otherServer, blank, success(QStringLiteral("other-1")));
    record.recordVerifyPassed(kServer, underscore, verify(QStringLiteral("underscore-1")));

    const QList<DatabaseState> states = record.readAll();
    ASSERT_EQ(states.size(), 3);
    // The states do not come in the order they were written. The expected order agrees with
    // comparing character codes: "LOCALHOST" before "localhost", then the blank before the
    // underscore.
    EXPECT_EQ(states[0].server, otherServer);
    EXPECT_EQ(states[0].lastSuccess->file, QStringLiteral("other-1"));
    EXPECT_TRUE(states[0].lastAttempt->succeeded);
    EXPECT_FALSE(states[0].lastVerify);
    EXPECT_EQ(states[1].database, blank);
    EXPECT_EQ(states[1].lastSuccess->file, QStringLiteral("blank-1"));
    EXPECT_EQ(states[1].lastAttempt->failingLine, QStringLiteral("blank failed"));
    EXPECT_FALSE(states[1].lastVerify);
    EXPECT_EQ(states[2].database, underscore);
    EXPECT_EQ(states[2].lastVerify->file, QStringLiteral("underscore-1"));
    EXPECT_TRUE(states[2].lastAttempt->succeeded);
    // Three records mean three files, so the blank and the underscore do not end up sharing one.
    EXPECT_EQ(
        QDir(record.databasesFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).size(),
        3);
}

// Each field of a database is written by one thread only, with a rising number, so a number
// that goes down was put back by another thread's update made from what it read before.
TEST_F(StateRecordTest, RunsAtOnceLoseNoUpdateAndNeverShowHalfARecord)
{
    constexpr int kUpdates = 150;
    std::atomic<bool> writing{true};
    std::atomic<int> lostUpdates{0};
    std::atomic<int> halfRecords{0};
    std::atomic<int> failures{0};
    // An exception that leaves a thread's function ends the whole process, so each thread's work
    // is wrapped and a throw is counted instead. The body is captured by copy because the returned
    // closure runs after this call is over.
    const auto guarded = [&](const std::function<void()>& body) {
        return [&, body] {
            try {
                body();
            } catch (const std::exception&) {
                ++failures;
            }
        };
    };
    std::vector<std::thread> writers;
    for (const QString& database : {kSales, kStock}) {
        // `database` is captured by value, as the list the loop runs over may be gone while the
        // thread still works. `record` is shared by reference on purpose: all threads use the same
        // object.
        writers.emplace_back(guarded([&, database] {
            for (int i = 0; i < kUpdates; ++i)
                record.recordSuccess(kServer, database, success(QStringLiteral("s-%1").arg(i)));
        }));
        // A second writer for the same database. It updates the same file as the one above but
        // another field, which is where one update could undo the other.
        writers.emplace_back(guarded([&, database] {
            for (int i = 0; i < kUpdates; ++i)
                record.recordVerifyPassed(kServer, database, verify(QStringLiteral("v-%1").arg(i)));
        }));
    }
    std::thread reader(guarded([&] {
        // The highest number seen so far, first by database and then by kind: 0 for successes, 1
        // for verifies.
        int seen[2][2] = {{-1, -1}, {-1, -1}};
        while (writing) {
            QStringList unreadable;
            const QList<DatabaseState> states = record.readAll(&unreadable);
            // While the writers run, a file that readAll cannot read is counted as one caught half
            // written.
            halfRecords += int(unreadable.size());
            for (const DatabaseState& state : states) {
                const int d = state.database == kSales ? 0 : 1;
                const int s = numberIn(state.lastSuccess ? state.lastSuccess->file : QString());
                const int v = numberIn(state.lastVerify ? state.lastVerify->file : QString());
                // After "s-7" has been seen, a read of "s-6" adds one. Reading "s-7" again adds
                // nothing, as the reader may well come round before the next write. A field that
                // vanishes counts as -1 and is caught too.
                lostUpdates += int(s < seen[d][0]) + int(v < seen[d][1]);
                seen[d][0] = std::max(seen[d][0], s);
                seen[d][1] = std::max(seen[d][1], v);
            }
        }
    }));
    for (std::thread& writer : writers)
        writer.join();
    // Lowered only after all writers are joined, so the reader keeps looking until the last
    // update. Joining the reader before this would never return.
    writing = false;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(lostUpdates, 0);
    EXPECT_EQ(halfRecords, 0);
    for (const QString& database : {kSales, kStock}) {
        // Catches a loss the reader did not happen to see: each field has to end at the last
        // number its writer used, 149.
        const DatabaseState state = record.readFor(kServer, database);
        ASSERT_TRUE(state.lastSuccess && state.lastVerify);
        EXPECT_EQ(state.lastSuccess->file, QStringLiteral("s-%1").arg(kUpdates - 1));
        EXPECT_EQ(state.lastVerify->file, QStringLiteral("v-%1").arg(kUpdates - 1));
    }
}

TEST_F(StateRecordTest, ARecordChangedByHandIsToldAndThenStartedAnew)
{
    record.recordSuccess(kServer, kSales, success(QStringLiteral("s-1")));
    record.recordSuccess(kServer, kStock, success(QStringLiteral("s-2")));
    const QString path = record.fileFor(kServer, kSales);
    // The text is well-formed JSON with the right server and database; what does not read is the
    // time "yesterday".
    ASSERT_TRUE(writeContent(path,
        "{\"server\": \"localhost/3050\", \"database\": \"/var/db/sales.fdb\", "
        "\"last_attempt\": {\"time\": \"yesterday\"}}"));

    // The two ways of reading differ here: readFor throws, while readAll leaves the record out,
    // reports it with its path in `unreadable` and still returns the other databases.
    EXPECT_THROW(record.readFor(kServer, kSales), std::runtime_error);
    QStringList unreadable;
    const QList<DatabaseState> states = record.readAll(&unreadable);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0].database, kStock);
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_TRUE(unreadable[0].contains(path)) << unreadable[0].toStdString();

    // An update does not throw over the unreadable file but begins with an empty record, so the
    // success "s-1" stored earlier is gone and only this attempt remains.
    record.recordAttempt(kServer, kSales, failure(QStringLiteral("refused")));
    const DatabaseState anew = record.readFor(kServer, kSales);
    EXPECT_FALSE(anew.lastSuccess);
    ASSERT_TRUE(anew.lastAttempt);
    EXPECT_EQ(anew.lastAttempt->failingLine, QStringLiteral("refused"));
}

TEST_F(StateRecordTest, NoRecordIsAnEmptyStateOfThatDatabase)
{
    const DatabaseState state = record.readFor(kServer, kSales);
    EXPECT_TRUE(state.empty());
    // The names come from the arguments, as there is no file they could have been read from.
    EXPECT_EQ(state.server, kServer);
    EXPECT_EQ(state.database, kSales);
    // Asking for a state leaves no record behind, so the list stays empty after readFor.
    EXPECT_TRUE(record.readAll().isEmpty());
}

TEST_F(StateRecordTest, FolderAndRecordsAreForTheUsersEyesOnly)
{
    record.recordSuccess(kServer, kSales, success(QStringLiteral("s-1")));
    // The modes are compared whole, so a bit too few fails the test just as a bit too many does.
    EXPECT_EQ(modeOf(record.databasesFolder()), 0700u);
    EXPECT_EQ(modeOf(record.fileFor(kServer, kSales)), 0600u);
}

} // namespace
