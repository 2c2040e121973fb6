// --check and --status through the built program, reading states that the state record wrote
// in a home of the test's own.
#include "support/FileContent.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include "state/StateRecord.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Operation = DatabaseState::Operation;

// Server and database together identify a record: a success kept for kStock leaves a check of
// kSales at "no run is recorded yet".
const QString kServer = QStringLiteral("localhost/3050");
const QString kSales = QStringLiteral("/var/db/sales.fdb");
const QString kStock = QStringLiteral("/var/db/stock.fdb");
const QString kFile = QStringLiteral("/srv/b/back_up30-12-2026_22-0.gbk");
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;
// A run of the program takes well under this; an age read back may be that much older.
constexpr qint64 kSlack = 120;

// Counted back from the moment of the call, before the program starts, so the age the program
// reports is at least this and a little more. That is why the tests compare with a range and not
// with one number.
QDateTime ago(qint64 seconds)
{
    return QDateTime::currentDateTime().addSecs(-seconds);
}

// 1258291 bytes is 1.2 * 1048576 rounded down, which the program prints as 1.2 MiB. 42.5 seconds
// is exact in binary, so the JSON test can compare it with equality.
void saved(const StateRecord& record, qint64 age, const QString& database = kSales)
{
    record.recordSuccess(kServer, database, {ago(age), kFile, 1258291, 42.5});
}

// A passed verify also counts as an attempt: after saved() and then verified(), the JSON test
// finds "verify" as the last attempt, while the last success remains the backup.
void verified(const StateRecord& record, qint64 age)
{
    record.recordVerifyPassed(kServer, kSales, {ago(age), kFile});
}

// Leaves an earlier success in place, so a state can hold both a good backup and a newer failure.
// The line is what the program later shows as the reason.
void failed(
    const StateRecord& record, qint64 age, const QString& line, const QString& database = kSales)
{
    record.recordAttempt(kServer, database, {ago(age), Operation::Backup, false, line});
}

// A home with the settings file of a database and the user's state, as the program finds it
// whatever XDG_STATE_HOME says.
class StateHome {
public:
    // Only the settings of kSales are written here; a test that asks for another database has to
    // call writeSettings() itself.
    StateHome() { writeSettings(settingsFor(kSales), kSales); }

    const StateRecord& record() const { return m_record; }
    // Takes the file name up to its first dot: "/var/db/sales.fdb" gives "sales.fdb", then
    // "sales", then sales.ini in the home. Databases of the same name in different folders would
    // share one settings file. Nothing is created here, so the path may name a file that is not
    // there.
    QString settingsFor(const QString& database) const
    {
        return m_home.filePath(
            database.section(u'/', -1).section(u'.', 0, 0) + QStringLiteral(".ini"));
    }
    QString settings() const { return settingsFor(kSales); }

    // The six lines a settings file may have, here with plain line feeds. Both values go in with
    // one arg() call, so a "%1" inside a database path would not be replaced in its turn.
    void writeSettings(const QString& path, const QString& database) const
    {
        writeContent(path,
            QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n/srv/b/\n")
                .arg(kServer, database)
                .toUtf8());
    }

    // XDG_STATE_HOME names a folder that nothing here fills. A program that followed it would find
    // no record and answer UNKNOWN, so the cases that expect a recorded state also prove that the
    // place under HOME is the one read.
    ProgramRun run(const QStringList& arguments) const
    {
        QProcessEnvironment environment = headlessEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(
            QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("elsewhere")));
        return runProgram(arguments, environment);
    }

private:
    // Must stay declared before m_record: members are initialised in this order, and the path of
    // the record is made from this folder. The folder and all in it are removed when the object
    // goes.
    QTemporaryDir m_home;
    StateRecord m_record{m_home.filePath(QStringLiteral(".local/state/dbbackup"))};
};

// One row of the table: the state to write, the options to add, and the exit status and line to
// expect. The statuses are those of monitoring plugins: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.
struct CheckCase {
    const char* name;
    // Called on an empty record before the program runs; a row that does nothing here tests a home
    // without any record.
    std::function<void(const StateRecord&)> state;
    QStringList options;
    int status;
    // The whole line, but for the numbers of the ages, each "(\\d+)" here.
    QString line;
    // The ages those numbers are at least (and at most kSlack more).
    QList<qint64> ages;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

const QString kName = QStringLiteral("localhost/3050:/var/db/sales.fdb");
// Has no parentheses on purpose of the count: a capturing group in here would shift the numbers by
// which the check test finds the ages.
const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");

// After the bar each value reads value;warning;critical;minimum;maximum. Without --max-age the
// critical limit is 93600 s, which is 26 hours or "1d 2h", so a backup of 30 hours is CRITICAL; a
// verify limit stands in the warning place and gives no more than WARNING. The rows are built at
// start-up from the strings above, which must therefore stay above. Ages are whole hours, so a run
// some seconds later still prints "1h 0m".
const CheckCase kCheckCases[] = {
    {"FreshSuccess", [](const StateRecord& r) { saved(r, kHour); }, {}, 0,
        "DBBACKUP OK - " + kName + ": last good backup 1h 0m old, 1.2 MiB: " + kFile
            + " \\| age=(\\d+)s;;93600;0; size=1258291B;;;0;",
        {kHour}},
    {"FreshSuccessAndVerify",
        [](const StateRecord& r) {
            // The two ages differ, so that a mix-up of backup and verify would show. The 7d of the
            // option comes back as 604800 seconds in the warning place of verify_age.
            saved(r, 3 * kHour);
            verified(r, 2 * kHour);
        },
        {"--max-verify-age", "7d"}, 0,
        "DBBACKUP OK - " + kName + ": last good backup 3h 0m old, 1.2 MiB: " + kFile
            + "; last passed verify 2h 0m old \\| age=(\\d+)s;;93600;0; size=1258291B;;;0; "
              "verify_age=(\\d+)s;604800;;0;",
        {3 * kHour, 2 * kHour}},
    {"OldSuccess", [](const StateRecord& r) { saved(r, 30 * kHour); }, {}, 2,
        "DBBACKUP CRITICAL - " + kName + ": the last good backup is 1d 6h old, older than 1d 2h: "
            + kFile + " \\| age=(\\d+)s;;93600;0; size=1258291B;;;0;",
        {30 * kHour}},
    {"OldSuccessWithinItsMaxAge", [](const StateRecord& r) { saved(r, 30 * kHour); },
        {"--max-age", "2d"}, 0,
        "DBBACKUP OK - " + kName + ": last good backup 1d 6h old, 1.2 MiB: " + kFile
            + " \\| age=(\\d+)s;;172800;0; size=1258291B;;;0;",
        {30 * kHour}},
    {"FailedLastAttempt",
        [](const StateRecord& r) {
            // At 2 hours the good backup is well within 26, so only the newer failure makes this
            // CRITICAL. The age reported is still that of the good backup, not of the failed
            // attempt.
            saved(r, 2 * kHour);
            // The bar and the line break would each spoil the output, as a bar starts the
            // performance data and the answer is one line. The expected text has "/" and a space
            // in their places.
            failed(r, kHour, "I/O error | disk full\nof /srv/b");
        },
        {}, 2,
        "DBBACKUP CRITICAL - " + kName + ": the last backup, at " + kStamp
            + ", failed: I/O error / disk full of /srv/b"
            + " \\| age=(\\d+)s;;93600;0; size=1258291B;;;0;",
        {2 * kHour}},
    {"StoppedLastAttempt",
        [](const StateRecord& r) {
            saved(r, 2 * kHour);
            // The fifth value, true, marks an attempt that was stopped; the line then says "was
            // stopped" where it would say "failed", and the status is 2 all the same.
            r.recordAttempt(kServer, kSales,
                {ago(kHour), Operation::Backup, false, "stopped by SIGTERM", true});
        },
        {}, 2,
        "DBBACKUP CRITICAL - " + kName + ": the last backup, at " + kStamp
            + ", was stopped: stopped by SIGTERM" + " \\| age=(\\d+)s;;93600;0; size=1258291B;;;0;",
        {2 * kHour}},
    {"NeverASuccess", [](const StateRecord& r) { failed(r, kHour, "refused"); }, {}, 2,
        "DBBACKUP CRITICAL - " + kName + ": the last backup, at " + kStamp + ", failed: refused",
        {}},
    {"OldVerify",
        [](const StateRecord& r) {
            saved(r, kHour);
            // 72 hours against a limit of 48, with a fresh backup: the old verify alone gives
            // WARNING.
            verified(r, 3 * kDay);
        },
        {"--max-verify-age", "2d"}, 1,
        "DBBACKUP WARNING - " + kName + ": last good backup 1h 0m old, 1.2 MiB: " + kFile
            + "; the last passed verify is 3d 0h old, older than 2d 0h"
              " \\| age=(\\d+)s;;93600;0; size=1258291B;;;0; verify_age=(\\d+)s;172800;;0;",
        {kHour, 3 * kDay}},
    {"OldVerifyNotAskedFor",
        [](const StateRecord& r) {
            saved(r, kHour);
            // The same state as in the row before, without the option: the age of the verify is
            // still told, but its warning place is empty and the status stays 0.
            verified(r, 3 * kDay);
        },
        {}, 0,
        "DBBACKUP OK - " + kName + ": last good backup 1h 0m old, 1.2 MiB: " + kFile
            + "; last passed verify 3d 0h old \\| age=(\\d+)s;;93600;0; size=1258291B;;;0; "
              "verify_age=(\\d+)s;;;0;",
        {kHour, 3 * kDay}},
    {"NoVerifyYet", [](const StateRecord& r) { saved(r, kHour); }, {"--max-verify-age", "36h"}, 1,
        "DBBACKUP WARNING - " + kName + ": last good backup 1h 0m old, 1.2 MiB: " + kFile
            + "; no verify has passed yet \\| age=(\\d+)s;;93600;0; size=1258291B;;;0;",
        {kHour}},
    {"OldSuccessAndOldVerify",
        [](const StateRecord& r) {
            // Both are too old, 30 hours against 26 and 3 days against 2. The worse status wins
            // and the text speaks of the backup only, while verify_age still stands in the
            // numbers.
            saved(r, 30 * kHour);
            verified(r, 3 * kDay);
        },
        {"--max-verify-age", "2d"}, 2,
        "DBBACKUP CRITICAL - " + kName + ": the last good backup is 1d 6h old, older than 1d 2h: "
            + kFile + " \\| age=(\\d+)s;;93600;0; size=1258291B;;;0; verify_age=(\\d+)s;172800;;0;",
        {30 * kHour, 3 * kDay}},
    {"NoRecord", [](const StateRecord&) {}, {}, 3,
        "DBBACKUP UNKNOWN - " + kName + ": no run is recorded yet", {}},
    {"RecordOfAnotherDatabaseOnly", [](const StateRecord& r) { saved(r, kHour, kStock); }, {}, 3,
        "DBBACKUP UNKNOWN - " + kName + ": no run is recorded yet", {}},
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

// Writes the state of the row, runs the program once and matches its whole output; the ages caught
// by the pattern are then compared as numbers.
TEST_P(CheckTest, GivesTheStateInOneLineAndItsStatus)
{
    const CheckCase& c = GetParam();
    // A new home for each row, so no record of one row is there for the next.
    const StateHome home;
    c.state(home.record());

    const ProgramRun run = home.run(
        QStringList{QStringLiteral("--check"), QStringLiteral("--settings"), home.settings()}
        + c.options);

    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.status, c.status) << run.out.toStdString();
    // Bad news is an answer too: even CRITICAL and UNKNOWN go to standard output, with nothing on
    // the error stream.
    EXPECT_EQ(run.err, QByteArray());
    const QString out = QString::fromUtf8(run.out);
    // Has to stop the test when it fails, because chopped(1) below needs a last character to take
    // off.
    ASSERT_TRUE(out.endsWith(u'\n'));
    EXPECT_EQ(out.count(u'\n'), 1) << out.toStdString();
    // anchoredPattern() makes the pattern cover the whole line, so extra text at either end fails.
    // The group it adds does not capture, and the ages keep their numbers.
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(c.line)).match(out.chopped(1));
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    // The index is 0 for a pattern without groups, which fits the rows with no ages, such as
    // NeverASuccess.
    ASSERT_EQ(match.lastCapturedIndex(), c.ages.size());
    for (int i = 0; i < c.ages.size(); ++i) {
        // Group 0 is the whole match, so the first age is group 1.
        const qint64 age = match.captured(i + 1).toLongLong();
        EXPECT_GE(age, c.ages[i]);
        EXPECT_LE(age, c.ages[i] + kSlack);
    }
}

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, and no name twice.
INSTANTIATE_TEST_SUITE_P(Table, CheckTest, ::testing::ValuesIn(kCheckCases),
    [](const auto& row) { return std::string(row.param.name); });

// A plugin that cannot tell is UNKNOWN, never OK: for a settings file that is not there, and
// for a record that does not read.
TEST(CheckUnknownTest, SettingsOrRecordThatDoNotReadAreUnknown)
{
    const StateHome home;
    // With a good record in place, the first UNKNOWN can only come from the missing settings file.
    saved(home.record(), kHour);
    const QString missing = home.settingsFor(QStringLiteral("/var/db/missing.fdb"));
    const ProgramRun noSettings =
        home.run({QStringLiteral("--check"), QStringLiteral("--settings"), missing});
    EXPECT_EQ(noSettings.status, 3);
    EXPECT_EQ(QString::fromUtf8(noSettings.out),
        QStringLiteral("DBBACKUP UNKNOWN - no settings file \"%1\"\n").arg(missing));

    const QString record = home.record().fileFor(kServer, kSales);
    // Valid JSON with a number where the server's name belongs, written over the good record: the
    // program must look at the types of the values, not only at whether the text parses.
    ASSERT_TRUE(writeContent(record, "{\"server\": 7}"));
    const ProgramRun unreadable =
        home.run({QStringLiteral("--check"), QStringLiteral("--settings"), home.settings()});
    EXPECT_EQ(unreadable.status, 3);
    // Only the start is compared; what follows, the reason, is left open.
    EXPECT_TRUE(unreadable.out.startsWith(
        "DBBACKUP UNKNOWN - the state record " + record.toUtf8() + " does not read"))
        << unreadable.out.toStdString();
}

// The keys --status --json gives, each of them in README and the manual page.
const QSet<QString> kDocumentKeys{"time", "databases", "unreadable"};
// The sets are compared for equality, so a key added to the output fails the test until it is
// entered here, and from here it is also looked for in the documentation.
const QSet<QString> kDatabaseKeys{
    "id", "server", "database", "last_attempt", "last_success", "last_verify"};
const QSet<QString> kAttemptKeys{
    "time", "timestamp", "age_seconds", "operation", "outcome", "failing_line"};
const QSet<QString> kSuccessKeys{
    "time", "timestamp", "age_seconds", "file", "size_bytes", "duration_seconds"};
const QSet<QString> kVerifyKeys{"time", "timestamp", "age_seconds", "file"};

QSet<QString> keysOf(const QJsonObject& object)
{
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

TEST(StatusTest, JsonHoldsEveryDatabaseWithTheDocumentedKeys)
{
    const StateHome home;
    saved(home.record(), 2 * kHour);
    verified(home.record(), kHour);
    // Stock has a failure and nothing else, to show what a database without any success looks
    // like.
    failed(home.record(), 3 * kHour, "refused", kStock);

    const ProgramRun run = home.run({QStringLiteral("--status"), QStringLiteral("--json")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_EQ(keysOf(document.object()), kDocumentKeys);
    // toArray() gives an empty array for a missing key as well; that the key exists is settled by
    // the comparison of the keys before.
    EXPECT_EQ(document.object().value("unreadable").toArray(), QJsonArray());
    const QJsonArray databases = document.object().value("databases").toArray();
    ASSERT_EQ(databases.size(), 2);

    const QJsonObject sales = databases[0].toObject();
    EXPECT_EQ(keysOf(sales), kDatabaseKeys);
    EXPECT_EQ(sales.value("server").toString(), kServer);
    EXPECT_EQ(sales.value("database").toString(), kSales);
    EXPECT_EQ(sales.value("id").toString(), databaseStateId(kServer, kSales));
    const QJsonObject attempt = sales.value("last_attempt").toObject();
    const QJsonObject success = sales.value("last_success").toObject();
    const QJsonObject verify = sales.value("last_verify").toObject();
    EXPECT_EQ(keysOf(attempt), kAttemptKeys);
    EXPECT_EQ(keysOf(success), kSuccessKeys);
    EXPECT_EQ(keysOf(verify), kVerifyKeys);
    // The verify of 1 hour ago is newer than the backup of 2 hours ago, so it is the last attempt.
    EXPECT_EQ(attempt.value("operation").toString(), QStringLiteral("verify"));
    EXPECT_EQ(attempt.value("outcome").toString(), QStringLiteral("succeeded"));
    // Asks for an explicit null: a missing key would be undefined, for which isNull() is false.
    EXPECT_TRUE(attempt.value("failing_line").isNull());
    EXPECT_EQ(success.value("file").toString(), kFile);
    EXPECT_EQ(success.value("size_bytes").toDouble(), 1258291);
    EXPECT_EQ(success.value("duration_seconds").toDouble(), 42.5);
    // Taken after the run, so now - age lies slightly after the recorded time, by no more than the
    // slack.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto& [part, age] : {std::pair(success, 2 * kHour), std::pair(verify, kHour)}) {
        EXPECT_GE(part.value("age_seconds").toDouble(), age);
        EXPECT_LE(part.value("age_seconds").toDouble(), age + kSlack);
        EXPECT_NEAR(part.value("timestamp").toDouble(), now - age, kSlack);
        // The readable time and the number must name the same second.
        EXPECT_EQ(
            QDateTime::fromString(part.value("time").toString(), Qt::ISODate).toSecsSinceEpoch(),
            qint64(part.value("timestamp").toDouble()));
    }

    const QJsonObject stock = databases[1].toObject();
    EXPECT_EQ(keysOf(stock), kDatabaseKeys);
    EXPECT_EQ(stock.value("database").toString(), kStock);
    EXPECT_TRUE(stock.value("last_success").isNull());
    EXPECT_TRUE(stock.value("last_verify").isNull());
    EXPECT_EQ(stock.value("last_attempt").toObject().value("outcome").toString(),
        QStringLiteral("failed"));
    EXPECT_EQ(stock.value("last_attempt").toObject().value("failing_line").toString(),
        QStringLiteral("refused"));

    // The folder is a string literal set by the build, so the test reads the documentation from
    // the source tree and needs that tree when it runs.
    const QString readme =
        QString::fromUtf8(contentOf(QStringLiteral(DBBACKUP_SOURCE_DIR "/README.md")));
    const QString manual = QString::fromUtf8(
        contentOf(QStringLiteral(DBBACKUP_SOURCE_DIR "/packaging/dbbackup.1.in")));
    for (const QSet<QString>& keys :
        {kDocumentKeys, kDatabaseKeys, kAttemptKeys, kSuccessKeys, kVerifyKeys}) {
        for (const QString& key : keys) {
            // README must have the key in backticks, as in `age_seconds`; in the manual page the
            // bare word is enough.
            EXPECT_TRUE(readme.contains(u'`' + key + u'`'))
                << key.toStdString() << " not in README";
            EXPECT_TRUE(manual.contains(key)) << key.toStdString() << " not in the manual page";
        }
    }
}

TEST(StatusTest, TableShowsEachDatabaseOrOnlyThatOfTheSettings)
{
    const StateHome home;
    saved(home.record(), 2 * kHour);
    verified(home.record(), kHour);
    failed(home.record(), 3 * kHour, "refused by the server", kStock);

    const ProgramRun all = home.run({QStringLiteral("--status")});
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    const QStringList lines = all.outLines();
    // Heading, sales, stock, the failing line of stock, and the empty string after the last line
    // break.
    ASSERT_EQ(lines.size(), 5) << all.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("DATABASE ")));
    for (const char* heading :
        {"LAST GOOD BACKUP", "AGE", "SIZE", "LAST ATTEMPT", "OUTCOME", "LAST VERIFIED"})
        EXPECT_TRUE(lines[0].contains(QLatin1String(heading))) << heading;
    // The three stamps are those of the backup, the last attempt and the verify. The file name is
    // escaped, since its dot would otherwise match any character; " +" allows for columns of any
    // width.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^localhost/3050:/var/db/sales.fdb +%1 +2h 0m +1.2 MiB +%1 verify +"
                       "succeeded +%1 +%2$")
            .arg(kStamp, QRegularExpression::escape(kFile)))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    // Without a success the dates read "never" and the age, size and file are dashes.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^localhost/3050:/var/db/stock.fdb +never +- +- +%1 backup +failed "
                       "+never +-$")
            .arg(kStamp))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    // The reason has a line of its own, indented by two spaces under its database.
    EXPECT_EQ(lines[3], QStringLiteral("  refused by the server"));
    EXPECT_EQ(lines[4], QString());

    home.writeSettings(home.settingsFor(kStock), kStock);
    const ProgramRun one = home.run(
        {QStringLiteral("--status"), QStringLiteral("--settings"), home.settingsFor(kStock)});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    // One less than before: the row of sales is gone, and the failing line of stock stays.
    EXPECT_EQ(one.outLines().size(), 4);
    EXPECT_TRUE(one.out.contains("stock.fdb"));
    EXPECT_FALSE(one.out.contains("sales.fdb"));
}

} // namespace
