/*
 * Exercises the record that hands out backup file names so that one database does not write over
 * another's file. A call to reserve returns a reservation that holds its name until it is
 * destroyed; a name used by another database leads to the suffix _2, then _3 and so on. The
 * fixture gives each test a record in a temporary folder of its own, with one file per name under
 * backup-names. Several tests read, age or cut these files directly, so they depend on the
 * folder's layout and on the files' modification times.
 */
#include "backup/BackupNameRecord.h"

#include "support/QtPrinters.h"
#include "support/ScopedVariable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString kDesigned = QStringLiteral("/srv/copies/back_up27-10-2011_18-28.gbk");

// One call of reserve and the name it must return. Server and database together tell whose name it
// is.
struct NamedRun {
    QString designedFile;
    QString server;
    QString database;
    QString expectedFile;
};

// The runs of one case share a record, so each expected name depends on the runs before it; the
// next case starts with an empty record.
struct NamesCase {
    const char* name;
    std::vector<NamedRun> runs; // one after the other, each ended before the next
};

void PrintTo(const NamesCase& c, std::ostream* out)
{
    *out << c.name;
}

class BackupNameRecordTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder; in a constructor
    // ASSERT_TRUE would not compile.
    void SetUp() override { ASSERT_TRUE(runtime.isValid()); }

    // Lists the record's files sorted by file name, QDir's default, not in the order they were
    // reserved. The list is empty while the folder does not exist.
    QStringList records() const
    {
        return QDir(runtime.filePath(QStringLiteral("backup-names"))).entryList(QDir::Files);
    }

    // Must stay declared before record, whose initializer reads this path; it is also destroyed
    // after it.
    QTemporaryDir runtime;
    BackupNameRecord record{runtime.path()};
};

class BackupNameSequenceTest : public BackupNameRecordTest,
                               public ::testing::WithParamInterface<NamesCase> {};

TEST_P(BackupNameSequenceTest, AnotherDatabaseNeverGetsAUsedName)
{
    for (const NamedRun& run : GetParam().runs) {
        // The reservation is a temporary that ends with this check. Were it kept, a later run of
        // the same database in the list would wait for it.
        EXPECT_EQ(
            record.reserve(run.designedFile, run.server, run.database).fileName(), run.expectedFile)
            << run.database.toStdString();
    }
}

const QString kBase = QStringLiteral("/BASE.GDB");
const QString kStock = QStringLiteral("/data/stock.fdb");
const QString kHost = QStringLiteral("db-host/3050");

// In AnotherDatabaseTakesTheNextSuffix three databases get the plain name, _2 and _3; stock then
// gets _2 again and the base its plain name, so coming back uses up no new suffix. In the last
// case letter case, kind of slash and "//./" do not make another folder, yet the returned name
// keeps the caller's spelling.
const NamesCase kNamesCases[] = {
    {"SameDatabaseKeepsTheDesignedName",
        {{kDesigned, kHost, kBase, kDesigned}, {kDesigned, kHost, kBase, kDesigned}}},
    {"AnotherDatabaseTakesTheNextSuffix",
        {{kDesigned, kHost, kBase, kDesigned},
            {kDesigned, kHost, kStock, "/srv/copies/back_up27-10-2011_18-28_2.gbk"},
            {kDesigned, kHost, "/data/third.fdb", "/srv/copies/back_up27-10-2011_18-28_3.gbk"},
            {kDesigned, kHost, kStock, "/srv/copies/back_up27-10-2011_18-28_2.gbk"},
            {kDesigned, kHost, kBase, kDesigned}}},
    {"TheSameDatabaseTextOnAnotherServerIsAnotherDatabase",
        {{kDesigned, kHost, kBase, kDesigned},
            {kDesigned, "localhost", kBase, "/srv/copies/back_up27-10-2011_18-28_2.gbk"}}},
    {"AnotherMinuteIsAnotherName",
        {{kDesigned, kHost, kBase, kDesigned},
            {"/srv/copies/back_up27-10-2011_18-29.gbk", kHost, kStock,
                "/srv/copies/back_up27-10-2011_18-29.gbk"}}},
    {"AnotherFolderIsAnotherName",
        {{kDesigned, kHost, kBase, kDesigned},
            {"/srv/other/back_up27-10-2011_18-28.gbk", kHost, kStock,
                "/srv/other/back_up27-10-2011_18-28.gbk"}}},
    {"SpellingsOfOneFolderCountAsOne",
        {{"c:\\Copies\\back_up27-10-2011_18-28.gbk", kHost, kBase,
             "c:\\Copies\\back_up27-10-2011_18-28.gbk"},
            {"C:/copies//./back_up27-10-2011_18-28.gbk", kHost, kStock,
                "C:/copies//./back_up27-10-2011_18-28_2.gbk"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupNameSequenceTest, ::testing::ValuesIn(kNamesCases),
    [](const auto& row) { return std::string(row.param.name); });

// Two runs at once: another database gets its own name at once; the same database waits until
// the run writing that file has ended, then writes it again.
TEST_F(BackupNameRecordTest, OnlyARunOfTheSameDatabaseWaitsForTheNameInUse)
{
    // Held in an optional so that the reservation can be ended in the middle of the test.
    std::optional<BackupNameReservation> first = record.reserve(kDesigned, kHost, kBase);

    // With launch::async the call starts on its own thread; a deferred one would not run until
    // get, and wait_for would report it as deferred.
    auto other = std::async(
        std::launch::async, [this] { return record.reserve(kDesigned, kHost, kStock).fileName(); });
    ASSERT_EQ(other.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(other.get(), "/srv/copies/back_up27-10-2011_18-28_2.gbk");

    auto same = std::async(
        std::launch::async, [this] { return record.reserve(kDesigned, kHost, kBase).fileName(); });
    // A timeout is the expected result here, so a thread that starts slowly cannot fail this
    // check.
    EXPECT_EQ(same.wait_for(300ms), std::future_status::timeout)
        << "wrote the file while another run did";
    // Ending the first reservation is what lets the waiting run go on.
    first.reset();
    ASSERT_EQ(same.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(same.get(), kDesigned);
}

// A run the server refused wrote nothing: its name goes back, unless a run of the same
// database had it before or took it meanwhile, whose file that name then is.
TEST_F(BackupNameRecordTest, ANameTheServerNeverWroteIsGivenBackOnlyByItsFirstAndOnlyRun)
{
    // The mistyped host counts as another server, hence as another database. Had the name stayed
    // taken, the next line would get _2.
    record.reserve(kDesigned, QStringLiteral("mistyped-host"), kBase).forgetUnused();
    EXPECT_EQ(record.reserve(kDesigned, kHost, kBase).fileName(), kDesigned);

    // This is the second run of the same database to use the name, so giving it back has no effect
    // and stock must move on to _2.
    record.reserve(kDesigned, kHost, kBase).forgetUnused();
    EXPECT_EQ(record.reserve(kDesigned, kHost, kStock).fileName(),
        "/srv/copies/back_up27-10-2011_18-28_2.gbk");
}

TEST_F(BackupNameRecordTest, ANameTakenByAnotherRunWhileTheRefusedOneHeldItStays)
{
    std::optional<BackupNameReservation> refused = record.reserve(kDesigned, kHost, kBase);
    auto waiting = std::async(
        std::launch::async, [this] { return record.reserve(kDesigned, kHost, kBase).fileName(); });
    // Both runs ask for the same name, so there is a single record file and front() is the right
    // one.
    QFile recordFile(runtime.filePath(QStringLiteral("backup-names/") + records().front()));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The waiting run adds its claim to the file while it is still blocked, which makes the count
    // a sign that it has arrived. The file is opened afresh for each look, and one that cannot be
    // opened counts as not yet.
    const auto takenTwice = [&] {
        if (!recordFile.open(QIODevice::ReadOnly))
            return false;
        const bool twice = recordFile.readAll().contains("\"claims\":2");
        recordFile.close();
        return twice;
    };
    // Giving the name back before the second claim is on record would test the case of a single
    // run instead.
    while (!takenTwice() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(takenTwice());

    // The name is given back while the reservation is still held and the other claim stands; reset
    // then lets the waiting run through.
    refused->forgetUnused();
    refused.reset();
    EXPECT_EQ(waiting.get(), kDesigned);
    EXPECT_EQ(record.reserve(kDesigned, kHost, kStock).fileName(),
        "/srv/copies/back_up27-10-2011_18-28_2.gbk");
}

// Names last used more than 31 days ago are forgotten, and only those.
TEST_F(BackupNameRecordTest, OldNamesAreForgotten)
{
    // The returned reservation is dropped at once, which ends the run but leaves its name on
    // record.
    record.reserve(kDesigned, kHost, kBase);
    record.reserve(QStringLiteral("/srv/copies/back_up27-10-2011_18-29.gbk"), kHost, kBase);
    const QStringList both = records();
    ASSERT_EQ(both.size(), 2);
    QFile old(runtime.filePath(QStringLiteral("backup-names/") + both.front()));
    // ReadWrite keeps the contents, where WriteOnly would empty the record; setFileTime needs an
    // open file.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(
        QDateTime::currentDateTimeUtc().addDays(-32), QFileDevice::FileModificationTime));
    old.close();

    // Reserving another name is what clears out old ones. Of three names the aged one goes, so two
    // are left.
    record.reserve(QStringLiteral("/srv/copies/back_up27-10-2011_18-30.gbk"), kHost, kBase);

    const QStringList left = records();
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(both.front()));
    EXPECT_TRUE(left.contains(both.back()));
}

// The name of a file on this machine outlives the 31 days while its file is there, so that a keep
// policy still knows the oldest backup; once the file is gone it is forgotten as any other.
TEST_F(BackupNameRecordTest, ANameOfAFileHereIsKeptWhileItsFileIsThere)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    const QString kept = here.filePath(QStringLiteral("back_up27-10-2011_18-28.gbk"));
    const QString gone = here.filePath(QStringLiteral("back_up27-10-2011_18-29.gbk"));
    const QString onTheServer = QStringLiteral("/srv/copies/back_up27-10-2011_18-30.gbk");
    // The last argument marks the file as one on this machine, so its presence there counts; the
    // name reserved without it goes by age alone.
    record.reserve(kept, kHost, kBase, true);
    record.reserve(gone, kHost, kBase, true);
    record.reserve(onTheServer, kHost, kBase);
    // An empty file is enough, since what counts is that it exists.
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& name : records()) {
        QFile old(runtime.filePath(QStringLiteral("backup-names/") + name));
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(
            QDateTime::currentDateTimeUtc().addDays(-32), QFileDevice::FileModificationTime));
    }

    // All three names are 32 days old by now. This call drops the missing file's and the server's,
    // leaving the kept one and its own: two records.
    record.reserve(QStringLiteral("/srv/copies/back_up27-10-2011_18-31.gbk"), kHost, kBase);

    QStringList left;
    for (const RecordedBackupName& name : record.namesUsedIn(here.path(), kHost, kBase))
        left << name.file;
    EXPECT_EQ(left, QStringList{kept});
    EXPECT_EQ(records().size(), 2);
}

// A passed verify is noted for the database's own name only, and leaves the time of its use.
TEST_F(BackupNameRecordTest, APassedVerifyIsReadBackWithTheNamesTimeOfUse)
{
    record.reserve(kDesigned, kHost, kBase);
    const QString stockFile = QStringLiteral("/srv/copies/back_up27-10-2011_18-29.gbk");
    record.reserve(stockFile, kHost, kStock);
    // Three days back, so that a verify which changed the time of use to the present would be
    // noticed.
    const QDateTime used = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const QString& name : records()) {
        QFile file(runtime.filePath(QStringLiteral("backup-names/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(used, QFileDevice::FileModificationTime));
    }

    record.recordVerifyPassed(kDesigned, kHost, kBase);
    record.recordVerifyPassed(stockFile, kHost, kBase); // another database's name

    const QVector<RecordedBackupName> base =
        record.namesUsedIn(QStringLiteral("/srv/copies"), kHost, kBase);
    ASSERT_EQ(base.size(), 1);
    EXPECT_TRUE(base[0].verifyPassed.isValid());
    EXPECT_LE(qAbs(base[0].verifyPassed.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // Compared in whole seconds, because a file time may not keep the finer part.
    EXPECT_EQ(base[0].lastUse.toSecsSinceEpoch(), used.toSecsSinceEpoch());
    const QVector<RecordedBackupName> stock =
        record.namesUsedIn(QStringLiteral("/srv/copies"), kHost, kStock);
    ASSERT_EQ(stock.size(), 1);
    EXPECT_FALSE(stock[0].verifyPassed.isValid());

    record.forget(kDesigned, kHost, kStock); // not that database's: stays
    record.forget(kDesigned, kHost, kBase);
    EXPECT_TRUE(record.namesUsedIn(QStringLiteral("/srv/copies"), kHost, kBase).isEmpty());
    EXPECT_EQ(record.namesUsedIn(QStringLiteral("/srv/copies"), kHost, kStock).size(), 1);
}

// A run that ended while writing its record leaves a name nobody can tell the owner of.
TEST_F(BackupNameRecordTest, AnUnreadableRecordKeepsItsNameFromEveryDatabase)
{
    record.reserve(kDesigned, kHost, kBase);
    // Half of the record stays, so the file exists but its text breaks off. Even the database that
    // reserved the name must then take _2.
    QFile cut(runtime.filePath(QStringLiteral("backup-names/") + records().front()));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    cut.close();

    EXPECT_EQ(record.reserve(kDesigned, kHost, kBase).fileName(),
        "/srv/copies/back_up27-10-2011_18-28_2.gbk");
}

TEST_F(BackupNameRecordTest, ARecordThatCannotBeKeptIsAnError)
{
    // A plain file stands where the record's folder should be, so no folder can be made below it.
    QFile blocker(runtime.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Built outside the try block: the constructor is expected to succeed, and the error to come
    // from reserve.
    const BackupNameRecord blocked(blocker.fileName());

    try {
        blocked.reserve(kDesigned, kHost, kBase);
        ADD_FAILURE() << "reserved a name without a record";
    } catch (const std::runtime_error& error) {
        // The message has to name the path, so that whoever reads it knows which place to put
        // right.
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(blocker.fileName()))
            << error.what();
    }
}

// Whatever the environment names (a desktop session and a systemd unit set XDG_RUNTIME_DIR, a
// user may set XDG_STATE_HOME in a profile, cron sets neither), every run of the user keeps one
// record, in the home folder, made for the user's eyes only.
TEST(BackupNameFolderTest, RunsInEveryEnvironmentOfOneUserShareOneRecord)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    // The table below keeps bare pointers into these two arrays, so they must outlive it. Neither
    // folder is created here, which lets the test check later that elsewhere stayed empty.
    const QByteArray runtime = elsewhere.filePath(QStringLiteral("runtime")).toLocal8Bit();
    const QByteArray state = elsewhere.filePath(QStringLiteral("state")).toLocal8Bit();
    const ScopedVariable homeVariable("HOME", home.path().toLocal8Bit().constData());
    const struct {
        const char* name;
        const char* runtimeDir;
        const char* stateHome;
    } environments[] = {
        {"desktop", runtime.constData(), nullptr},
        {"cron", nullptr, nullptr},
        {"profile", runtime.constData(), state.constData()},
        {"relative", "run/user", "state"},
    };
    // Keeps the four reservations alive together. They belong to different databases, so none
    // waits for another.
    std::vector<BackupNameReservation> held;
    QStringList names;
    for (const auto& environment : environments) {
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", environment.runtimeDir);
        const ScopedVariable stateVariable("XDG_STATE_HOME", environment.stateHome);
        // The record is built inside the loop, while this turn's variables are set. Each
        // environment uses its own database, so a shared record must count up from the plain name
        // to _4; a separate record would hand out the plain name again.
        held.push_back(BackupNameRecord().reserve(
            kDesigned, kHost, QStringLiteral("/data/%1.fdb").arg(QLatin1String(environment.name))));
        names << held.back().fileName();
    }

    EXPECT_EQ(names,
        (QStringList{kDesigned, "/srv/copies/back_up27-10-2011_18-28_2.gbk",
            "/srv/copies/back_up27-10-2011_18-28_3.gbk",
            "/srv/copies/back_up27-10-2011_18-28_4.gbk"}));
    EXPECT_EQ(
        QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Qt reports the rights of the owner and those of the current user as separate flags, so a
    // folder with mode 0700 shows both sets.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // Checks each level that had to be made, not just the innermost folder.
    for (const char* made :
        {".local", ".local/state", ".local/state/dbbackup", ".local/state/dbbackup/backup-names"})
        EXPECT_EQ(QFileInfo(home.filePath(QLatin1String(made))).permissions(), ownerOnly) << made;
}

} // namespace
