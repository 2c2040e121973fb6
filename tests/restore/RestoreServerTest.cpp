/*
 * Runs the restore against the real test server through the client library, with only the view
 * scripted. The fixture fills a database, has the backup run back it up, and gives the tests one
 * service and one view to reuse from run to run. A restore is judged by querying the new database
 * and the original and comparing the printed rows, together with the log, the boxes and the state
 * of the window. The other tests check that existing databases and incomplete backups are refused,
 * and that a fault on the server leaves the next restore able to succeed.
 */
#include "LocalServerFixture.h"
#include "ScriptedRestoreView.h"

#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/QtPrinters.h"

#include "common/ServerText.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/ServiceManager.h"
#include "gbk/BackupFileCheck.h"
#include "restore/RestoreRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kStartFailedBox = QStringLiteral("message: ") + kRestoreStartFailed;
const QString kExistingTargetBox = QStringLiteral("message: ") + kExistingRestoreTarget;
const QString kBrokenBackupBox = QStringLiteral("message: ") + kBrokenRestoreSource;

// The sort makes the printed rows comparable as text. FILLER is compared by count and sum alone:
// IDs 0 to 2999 give 3000 rows and the sum 4498500.
const QString kRowsQuery = QStringLiteral(
    "SELECT ID, NAME FROM PEOPLE ORDER BY ID; SELECT COUNT(*), SUM(ID) FROM FILLER;");

class RestoreServerTest : public LocalServerFixture {
protected:
    // The base SetUp comes first because it points the client library at the server used by
    // everything after it. SET TERM moves the statement end to "^" so that the semicolons inside
    // the block do not cut it apart. The backup is taken last, when the rows are committed; a row
    // added by a test later is in the database but not in the backup.
    void SetUp() override
    {
        LocalServerFixture::SetUp();
        fields.login = testServer.user();
        fields.password = testServer.password();
        database = path(QStringLiteral("source.fdb"));
        // Enough rows that a cut at half the backup falls among the rows.
        testServer.createDatabase(database,
            QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                           "VARCHAR(40), NOTE BLOB SUB_TYPE TEXT);\n"
                           "INSERT INTO PEOPLE VALUES (1, 'Ada', 'first');\n"
                           "INSERT INTO PEOPLE VALUES (2, 'Grace', NULL);\n"
                           "INSERT INTO PEOPLE VALUES (3, 'Edsger', 'third');\n"
                           "CREATE TABLE FILLER (ID INTEGER, TEXT VARCHAR(60));\n"
                           "COMMIT;\n"
                           "SET TERM ^;\n"
                           "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                           "  WHILE (I < 3000) DO BEGIN\n"
                           "    INSERT INTO FILLER VALUES (:I, UUID_TO_CHAR(GEN_UUID()) || :I); I "
                           "= I + 1; END\n"
                           "END^\n"
                           "SET TERM ;^\n"));
        backup = backupWithBackupRun(database);
    }

    // Clears the journal and the log so that checks see this run alone, but keeps the service and
    // the view, so anything an earlier run left behind shows up. An fb::Error from a failed read
    // passes through to the caller.
    void restore(const QString& source, const QString& target)
    {
        journal.clear();
        view.log.clear();
        fields.source = source;
        fields.target = target;
        RestoreRun(service, view).run(fields);
    }

    // Throws instead of using ASSERT because it returns a value, which those macros do not allow.
    // A short write counts as a failure.
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("cannot write " + name.toStdString());
        return out.fileName();
    }

    // What every ending of a run leaves behind.
    void expectWindowReady() const
    {
        EXPECT_TRUE(view.restoreEnabled);
        EXPECT_EQ(view.busyDepth, 0);
        EXPECT_FALSE(service.active());
    }

    // Three log lines are the least a good run gives (begin banner, closing empty line, end
    // banner), and the check for them keeps the index below in range. The two boxes are the
    // warning and the summary, so a third would be an error message. A failed ASSERT leaves this
    // method only; the test goes on.
    void expectRestored(const QString& target)
    {
        SCOPED_TRACE(target.toStdString());
        ASSERT_GE(view.log.size(), 3);
        EXPECT_EQ(view.log.first(), kRestoreBegins);
        // No marker: the empty line that ends the output is logged before the end banner.
        EXPECT_EQ(view.log[view.log.size() - 2], QString());
        EXPECT_EQ(view.log.last(), kRestoreEnds);
        EXPECT_EQ(view.boxes().size(), 2);
        EXPECT_EQ(testServer.isql(target, kRowsQuery), testServer.isql(database, kRowsQuery));
        expectWindowReady();
    }

    // Must stay above the view, which is built on it.
    QStringList journal;
    ScriptedRestoreView view{journal};
    RestoreInput fields = scriptedRestoreFields();
    fb::ServiceManager service{"fbclient.dll"};
    QString database;
    QString backup;
};

TEST_F(RestoreServerTest, BackupOfTheBackupRunRestoresWithTheSameRowsTwiceInARow)
{
    // The second name carries "=" and Cyrillic letters through the request, and its run needs the
    // service detached by the first.
    const QString targets[] = {
        path(QStringLiteral("restored.gdb")), path(QStringLiteral("база=копия.gdb"))};
    for (const QString& target : targets) {
        restore(backup, target);
        expectRestored(target);
    }
    // Equal but useless output from both databases would also pass the comparison, so one known
    // name has to be in it.
    EXPECT_TRUE(testServer.isql(targets[0], kRowsQuery).contains(QLatin1String("Grace")));
}

TEST_F(RestoreServerTest, ExistingTargetIsRefusedAndLeftAsItWas)
{
    const QString target = path(QStringLiteral("restored.gdb"));
    restore(backup, target);
    expectRestored(target);
    const QByteArray before = contentOf(target);
    // Kept as well as the content, since a rewrite with the same bytes would leave the content
    // equal.
    const QDateTime modified = QFileInfo(target).lastModified();

    restore(backup, target);

    // The real service has no access to the journal, so it holds the view's entries alone; with no
    // warning in it, the run stopped at its checks.
    EXPECT_EQ(journal, QStringList{kExistingTargetBox});
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(contentOf(target), before);
    EXPECT_EQ(QFileInfo(target).lastModified(), modified);
    expectWindowReady();
}

// Made by the server through its service manager, and by gbak run here; each plain and
// transportable. With a newer server or client these are of its newer format.
TEST_F(RestoreServerTest, CompleteBackupsOfEveryMakerRestore)
{
    // gbak's -nt switch asks for the non-transportable format, so both formats are restored from
    // both ways of making a backup.
    const struct {
        const char* name;
        bool byServer;
        QStringList switches;
    } makers[] = {
        {"service manager", true, {}},
        {"service manager, -nt", true, {QStringLiteral("-nt")}},
        {"gbak -b", false, {}},
        {"gbak -b -nt", false, {QStringLiteral("-nt")}},
    };
    int made = 0;
    for (const auto& maker : makers) {
        SCOPED_TRACE(maker.name);
        // The number goes into the backup's name and the target's, so a case finds neither path
        // taken; an existing target would be refused.
        const QString file = path(QStringLiteral("made-%1.gbk").arg(++made));
        if (maker.byServer)
            testServer.gbakBackup(database, file, maker.switches);
        else
            testServer.gbakBackupHere(database, file, maker.switches);
        const QString target = path(QStringLiteral("made-%1.gdb").arg(made));

        restore(file, target);

        expectRestored(target);
    }
}

// Each spelling names the live database, which the checks find; the server, asked with
// isc_spb_res_create alone, refuses it too. Either way it keeps every row, the one written since
// the backup too. Its header bytes change on every attach, so the rows are compared, not the bytes.
TEST_F(RestoreServerTest, AnExistingDatabaseKeepsEveryRowWhateverTheTargetsSpelling)
{
    // This row is newer than the backup, so a restore over the database would lose it and the
    // final comparison would show that.
    testServer.isql(
        database, QStringLiteral("INSERT INTO PEOPLE VALUES (4, 'Barbara', NULL); COMMIT;"));
    const QString rowsBefore = testServer.isql(database, kRowsQuery);
    ASSERT_TRUE(rowsBefore.contains(QLatin1String("Barbara")));
    const QString inside = QDir(path(QString())).filePath(QStringLiteral("inside"));
    ASSERT_TRUE(QDir().mkdir(inside));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(inside));
    // The run trims blanks, tabs and line ends, and completes "../" against the folder set above,
    // so these all lead to the live database.
    const QString spellings[] = {
        database + QStringLiteral(" "),
        QStringLiteral(" ") + database,
        QStringLiteral("../") + QFileInfo(database).fileName(),
        QStringLiteral("\t") + database + QStringLiteral("\r\n"),
    };
    for (const QString& target : spellings) {
        SCOPED_TRACE(target.toStdString());
        restore(backup, target);
        EXPECT_EQ(journal, QStringList{kExistingTargetBox});
        EXPECT_TRUE(view.log.isEmpty());
        expectWindowReady();
    }
    ASSERT_TRUE(QDir::setCurrent(previousFolder));

    // These go to the server directly, past the run's own checks. The last one leaves the folder
    // and enters it again: /a/b/source.fdb becomes /a/b/../b/source.fdb.
    const QString serverSpellings[] = {
        database,
        QFileInfo(database).path() + QStringLiteral("/./") + QFileInfo(database).fileName(),
        QFileInfo(database).path() + QStringLiteral("/../")
            + QFileInfo(QFileInfo(database).path()).fileName() + QLatin1Char('/')
            + QFileInfo(database).fileName(),
    };
    for (const QString& target : serverSpellings) {
        SCOPED_TRACE(target.toStdString());
        fb::blocks::RestoreRequest request;
        request.backupFile = toServerBytes(backup);
        request.databaseFile = toServerBytes(target);
        // Protocol and parameters can be set only while detached, which the detach at the end of
        // the previous pass ensures.
        service.setProtocol(fb::Protocol::Local);
        service.setParams(credentialLines(testServer.user(), testServer.password()));
        QString refusal;
        try {
            service.attach();
            service.start(fb::blocks::restoreRequest(request));
            // The server may refuse at the start or only in a later reply, so the output is read
            // to its end inside the same try block. If nothing is thrown, refusal stays empty and
            // the check below fails.
            while (!service.eof())
                service.nextLine();
        } catch (const fb::Error& error) {
            refusal = QString::fromLocal8Bit(error.what());
        }
        service.detach();
        EXPECT_TRUE(refusal.contains(QLatin1String("already exists"))) << refusal.toStdString();
    }
    EXPECT_EQ(testServer.isql(database, kRowsQuery), rowsBefore);
}

// What decides is whether the records reach the end record: the padding after it up to the
// last 512-byte block is not read by a restore, so a copy that lost it is whole.
TEST_F(RestoreServerTest, ABackupThatIsNotWholeIsRefusedBeforeAnythingIsSent)
{
    const QByteArray whole = contentOf(backup);
    ASSERT_GT(whole.size(), 8192);
    // The offset just behind the end record: keeping recordsEnd bytes leaves a whole backup, one
    // byte fewer cuts the end record.
    const auto recordsEnd = static_cast<qsizetype>(checkBackupFile(backup).recordsEnd);
    // Without padding, the copy that drops the last byte would lose part of the end record and no
    // longer belong among the whole ones.
    ASSERT_LT(recordsEnd, whole.size()) << "a backup of the server ends in padding";
    const struct {
        const char* name;
        QByteArray content;
    } broken[] = {
        {"a quarter", whole.left(whole.size() / 4)},
        {"a half", whole.left(whole.size() / 2)},
        {"all but the end record", whole.left(recordsEnd - 1)},
        {"empty", QByteArray()},
        {"not a backup", QByteArray(5000, 'x')},
    };
    // Runs on through both loops, so each copy and its target get a number of their own.
    int attempt = 0;
    for (const auto& file : broken) {
        SCOPED_TRACE(file.name);
        const QString source =
            writeFile(QStringLiteral("broken-%1.gbk").arg(++attempt), file.content);
        const QString target = path(QStringLiteral("broken-%1.gdb").arg(attempt));

        restore(source, target);

        // No warning, no busy cursor: nothing went to the server.
        EXPECT_EQ(journal, QStringList{kBrokenBackupBox});
        EXPECT_TRUE(view.log.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
        expectWindowReady();
    }
    // The counterpart to the broken files: these must pass the check and restore with the same
    // rows, so a check that is too strict fails here.
    const struct {
        const char* name;
        QByteArray content;
    } wholeCopies[] = {
        {"the backup as the server wrote it", whole},
        {"without its last padding byte", whole.chopped(1)},
        {"without any padding", whole.left(recordsEnd)},
    };
    for (const auto& file : wholeCopies) {
        SCOPED_TRACE(file.name);
        const QString source =
            writeFile(QStringLiteral("whole-%1.gbk").arg(++attempt), file.content);
        const QString target = path(QStringLiteral("whole-%1.gdb").arg(attempt));
        restore(source, target);
        expectRestored(target);
    }
}

enum class Ending {
    StartRefused, // "ошибка востановления!!!", nothing logged
    ReadFails, // the server's text reaches the caller, the output so far is logged
};

// serverText is compared only when the error arrives during reading, because a refused start shows
// the fixed message instead of the server's words.
struct FaultCase {
    const char* name;
    QString source;
    QString target;
    QString password;
    // What the server refuses once it has the request, in a thread of its own that may fail
    // before or after the start returns (TestServer knows which this server does); none for a
    // refused attach, which always ends at the start.
    std::optional<LateRefusal> refusal;
    const char* serverText;
};

TEST_F(RestoreServerTest, FaultsLeaveTheWindowReadyForTheNextRestore)
{
    const QString password = testServer.password();
    // A format this check does not read goes to the server, which has its own word on it.
    const QString newer = writeFile(QStringLiteral("newer.gbk"), BackupBytes::smallestWhole(12));
    const FaultCase cases[] = {
        {"backup of an unknown format", newer, path(QStringLiteral("newer.gdb")), password,
            LateRefusal::RestoreOfUnknownFormat, "Found 12"},
        {"target folder missing", backup, path(QStringLiteral("no such folder/new.gdb")), password,
            LateRefusal::RestoreIntoMissingFolder, "Error while trying to create file"},
        {"blank target", backup, QStringLiteral("   "), password,
            LateRefusal::RestoreWithoutDatabase, "requires both input and output filenames"},
        {"wrong password", backup, path(QStringLiteral("refused.gdb")),
            password + QStringLiteral("x"), std::nullopt, ""},
    };
    int attempt = 0;
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        fields.password = fault.password;
        QString escaped;
        // A refused start is handled inside the run and throws nothing, while a failed read throws
        // to here. Whether text was caught therefore tells the two endings apart.
        try {
            restore(fault.source, fault.target);
        } catch (const fb::Error& error) {
            escaped = QString::fromLocal8Bit(error.what());
        }

        const Ending ending = escaped.isEmpty() ? Ending::StartRefused : Ending::ReadFails;
        // With a late refusal either ending can be right, and testServer judges the moment; a
        // wrong password has to end at the start.
        if (fault.refusal)
            EXPECT_EQ(
                testServer.unexpectedMoment(*fault.refusal, ending == Ending::StartRefused), "");
        else
            EXPECT_EQ(ending, Ending::StartRefused) << escaped.toStdString();
        // The file of format 12 must not be called broken by the run's own check: the verdict on
        // it belongs to the server.
        EXPECT_FALSE(view.boxes().contains(kBrokenBackupBox));
        switch (ending) {
        case Ending::StartRefused:
            EXPECT_EQ(view.boxes().last(), kStartFailedBox);
            EXPECT_TRUE(view.log.isEmpty());
            EXPECT_TRUE(escaped.isEmpty());
            break;
        case Ending::ReadFails:
            EXPECT_TRUE(escaped.contains(QLatin1String(fault.serverText))) << escaped.toStdString();
            EXPECT_FALSE(view.boxes().contains(kStartFailedBox));
            // The begin banner is logged once the start has succeeded, so it has to be there,
            // while the end banner must be missing because the read broke off.
            ASSERT_FALSE(view.log.isEmpty());
            EXPECT_EQ(view.log.first(), kRestoreBegins);
            EXPECT_FALSE(view.log.contains(kRestoreEnds));
            break;
        }
        EXPECT_FALSE(QFileInfo::exists(fault.target));
        expectWindowReady();

        // The right password goes back before the follow-up run, which uses the same service and
        // view and must restore fully after any of the faults.
        fields.password = password;
        const QString next = path(QStringLiteral("after-%1.gdb").arg(++attempt));
        restore(backup, next);
        expectRestored(next);
    }
}

} // namespace
