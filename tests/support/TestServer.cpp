/*
 * Drives a running Firebird server for the tests through its command-line tools. The constructor
 * takes the server's address, credentials and folders from environment variables and puts them
 * into the environment each tool gets. The database, backup, restore and version methods build
 * arguments or an SQL script and end in runTool(), which throws std::runtime_error on failure, so
 * a helper that returns has done its work. The server's major version, asked for once and kept,
 * decides at which call a refused backup or restore is expected to fail.
 */
#include "support/TestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// Generous: a tool that takes this long has hung, and a hung test run helps no one.
constexpr int kToolTimeoutMs = 5 * 60 * 1000;

// An unset variable and an empty one are treated alike. The constructor calls this from its
// initializers, so a missing setting stops it before any tool runs.
QString required(const QProcessEnvironment& environment, const QString& name)
{
    const QString value = environment.value(name);
    if (value.isEmpty()) {
        throw std::runtime_error(name.toStdString()
            + " is not set, so there is no test server: run the tests through scripts/test, or "
              "start one "
              "with scripts/fbserver start <root> and eval \"$(scripts/fbserver env <root>)\"");
    }
    return value;
}

// Doubles each quote inside the text, so O'Neil becomes 'O''Neil'. The text is taken by value
// because replace() changes it in place.
QString sqlLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

void requireAbsolute(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        throw std::runtime_error("the server needs an absolute path, not " + path.toStdString());
}

} // namespace

TestServer::TestServer(const QProcessEnvironment& environment)
    : m_toolEnvironment(environment)
    , m_server(required(environment, QStringLiteral("DBBACKUP_TEST_SERVER")))
    , m_user(required(environment, QStringLiteral("DBBACKUP_TEST_USER")))
    , m_password(required(environment, QStringLiteral("DBBACKUP_TEST_PASSWORD")))
    , m_workDir(required(environment, QStringLiteral("DBBACKUP_TEST_DIR")))
    , m_fbRoot(required(environment, QStringLiteral("DBBACKUP_TEST_FBROOT")))
{
    if (!QFileInfo(m_workDir).isDir())
        throw std::runtime_error("DBBACKUP_TEST_DIR " + m_workDir.toStdString() + " is no folder");

    // The tools take the credentials from here, so they never show in a process listing.
    m_toolEnvironment.insert(QStringLiteral("ISC_USER"), m_user);
    m_toolEnvironment.insert(QStringLiteral("ISC_PASSWORD"), m_password);
    m_toolEnvironment.insert(QStringLiteral("FIREBIRD"), m_fbRoot);
    m_toolEnvironment.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir());
}

int TestServer::majorVersion() const
{
    // Kept only after a successful match; a call that throws leaves it unset, and the next one
    // asks the server again.
    if (!m_majorVersion) {
        // "Server version: LI-V3.0.11.33637 Firebird 3.0": platform, release kind, then the
        // version.
        const QString answer = runTool(QStringLiteral("fbsvcmgr"),
            {databaseAddress(QStringLiteral("service_mgr")), QStringLiteral("info_server_version")},
            {});
        // In LI-V3.0.11.33637 the prefix matches LI-V, the group takes 3, and .0 must follow. The
        // later "Firebird 3.0" cannot match, as it has no such prefix.
        static const QRegularExpression version(QStringLiteral("\\b[A-Z]{2}-[A-Z](\\d+)\\.\\d+"));
        const QRegularExpressionMatch match = version.match(answer);
        if (!match.hasMatch())
            throw std::runtime_error(
                "no server version in what fbsvcmgr printed: " + answer.toStdString());
        m_majorVersion = match.captured(1).toInt();
    }
    return *m_majorVersion;
}

RefusalMoment TestServer::refusalMoment(LateRefusal refusal) const
{
    const int major = majorVersion();
    if (major == 3)
        return RefusalMoment::StartOrFirstRead;
    // A major version other than 3 and 4 throws instead of borrowing their answers, so a new one
    // needs its own cases here.
    if (major != 4)
        throw std::runtime_error("no refusal moments known for Firebird " + std::to_string(major));
    switch (refusal) {
    case LateRefusal::Backup:
    case LateRefusal::RestoreWithoutDatabase:
        return RefusalMoment::Start;
    case LateRefusal::RestoreIntoMissingFolder:
        return RefusalMoment::FirstRead;
    case LateRefusal::RestoreOfUnknownFormat:
        return RefusalMoment::StartOrFirstRead;
    }
    throw std::logic_error("a refusal without a moment");
}

// Returns an empty string when the refusal came at an expected moment, else text for a failure
// message. For a Backup refused at the first read by Firebird 4, the moment is Start and
// atTheStart is false, which gives "refused at the first read, where Firebird 4 refuses at the
// start".
std::string TestServer::unexpectedMoment(LateRefusal refusal, bool atTheStart) const
{
    const RefusalMoment moment = refusalMoment(refusal);
    if (moment == RefusalMoment::StartOrFirstRead || (moment == RefusalMoment::Start) == atTheStart)
        return {};
    return std::string(atTheStart ? "refused at the start" : "refused at the first read")
        + ", where Firebird " + std::to_string(majorVersion()) + " refuses at the "
        + (atTheStart ? "first read" : "start");
}

// The path may also be service_mgr, which addresses the server's service manager instead of a
// database.
QString TestServer::databaseAddress(const QString& path) const
{
    return m_server + QLatin1Char(':') + path;
}

// Only picks a name and creates nothing. In process 1234 the first call with stem a and ext fbk
// gives a-1234-1.fbk in the work folder; ext may come with or without its dot. The process id
// keeps test programs running side by side apart, the counter separates calls within one, and the
// loop passes over files left by an earlier process with the same id.
QString TestServer::uniquePath(const QString& stem, const QString& ext) const
{
    static QAtomicInt counter;
    const QString suffix =
        ext.isEmpty() || ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    QString path;
    do {
        path = QStringLiteral("%1/%2-%3-%4%5")
                   .arg(m_workDir, stem)
                   .arg(QCoreApplication::applicationPid())
                   .arg(counter.fetchAndAddRelaxed(1) + 1)
                   .arg(suffix);
    } while (QFileInfo::exists(path));
    return path;
}

void TestServer::createDatabase(const QString& path, const QString& ddlSql) const
{
    // With no user the script has no login clause, and isql takes ISC_USER and ISC_PASSWORD from
    // the tool environment.
    createDatabaseAs({}, {}, path, ddlSql);
}

void TestServer::createDatabaseAs(
    const QString& user, const QString& password, const QString& path, const QString& ddlSql) const
{
    requireAbsolute(path);
    const QString login = user.isEmpty()
        ? QString()
        : QStringLiteral(" user %1 password %2").arg(sqlLiteral(user), sqlLiteral(password));
    // One arg() call fills all three places at once, so a %1 inside the SQL stays as written. The
    // commit ends the transaction in which rows inserted by ddlSql were written.
    const QString script =
        QStringLiteral("create database %1%2 default character set WIN1251;\n%3\ncommit;\n")
            .arg(sqlLiteral(databaseAddress(path)), login, ddlSql);
    // No database is named here, since the script creates it and stays connected to it. -bail
    // stops at the first error, and -ch UTF8 matches the encoding runTool() uses for input and
    // output, whatever the database's own character set.
    runTool(QStringLiteral("isql-fb"),
        {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
            QStringLiteral("UTF8")},
        script);
}

QString TestServer::isql(const QString& path, const QString& sql) const
{
    requireAbsolute(path);
    return runTool(QStringLiteral("isql-fb"),
        {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
            QStringLiteral("UTF8"), databaseAddress(path)},
        sql);
}

QString TestServer::query(const QString& path, const QString& sql) const
{
    // simplified() turns every run of spaces and line breaks into one space, so rows come back on
    // one line, and repeated spaces inside a value are lost too.
    return isql(path, QStringLiteral("SET HEADING OFF;\n") + sql + QLatin1Char('\n')).simplified();
}

void TestServer::createStockDatabase(const QString& path, const QString& moreSql) const
{
    // moreSql runs in the same script after the inserts, so it can use the table and its three
    // rows.
    createDatabase(path,
        QStringLiteral("CREATE TABLE stock (id INTEGER NOT NULL PRIMARY KEY, title VARCHAR(40));\n"
                       "CREATE INDEX stock_title ON stock (title);\n"
                       "INSERT INTO stock VALUES (1, 'first');\n"
                       "INSERT INTO stock VALUES (2, 'second');\n"
                       "INSERT INTO stock VALUES (3, 'third');\n")
            + moreSql);
}

QString TestServer::stockRows(const QString& path) const
{
    // A fresh stock database gives "1:first 2:second 3:third"; the ORDER BY keeps that text the
    // same from run to run.
    return query(path, QStringLiteral("SELECT id || ':' || title FROM stock ORDER BY id;"));
}

void TestServer::gbakBackup(
    const QString& databasePath, const QString& backupPath, const QStringList& switches) const
{
    requireAbsolute(databasePath);
    requireAbsolute(backupPath);
    // With -se the service manager does the backup, so both paths are opened by the server
    // process, with its rights, and not by gbak.
    runTool(QStringLiteral("gbak"),
        QStringList{QStringLiteral("-b")} + switches
            + QStringList{QStringLiteral("-se"), databaseAddress(QStringLiteral("service_mgr")),
                databasePath, backupPath},
        {});
}

void TestServer::gbakBackupHere(
    const QString& databasePath, const QString& backupPath, const QStringList& switches) const
{
    requireAbsolute(databasePath);
    requireAbsolute(backupPath);
    // Without -se, gbak itself reads the database over a connection and writes the backup file,
    // which then belongs to whoever runs the tests.
    runTool(QStringLiteral("gbak"),
        QStringList{QStringLiteral("-b")} + switches
            + QStringList{databaseAddress(databasePath), backupPath},
        {});
}

void TestServer::gbakRestore(const QString& backupPath, const QString& newDatabasePath) const
{
    requireAbsolute(backupPath);
    requireAbsolute(newDatabasePath);
    // -c only creates: gbak refuses when the new database file already exists.
    runTool(QStringLiteral("gbak"),
        {QStringLiteral("-c"), QStringLiteral("-se"),
            databaseAddress(QStringLiteral("service_mgr")), backupPath, newDatabasePath},
        {});
}

void TestServer::pointClientLibraryHere() const
{
    // Changes this process's own environment, unlike m_toolEnvironment, which only the tools see.
    // Call it before the client library is first used, as the library reads these when it sets
    // itself up.
    qputenv("FIREBIRD", QFile::encodeName(m_fbRoot));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir()));
}

QString TestServer::runTool(
    const QString& program, const QStringList& arguments, const QString& input) const
{
    QProcess process;
    process.setProcessEnvironment(m_toolEnvironment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(
            "cannot start " + program.toStdString() + ": " + process.errorString().toStdString());
    process.write(input.toUtf8());
    // isql reads its script from standard input and ends at the end of it; left open, it would
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        // Waits for the killed tool to end, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        throw std::runtime_error(
            program.toStdString() + " did not finish: " + arguments.join(' ').toStdString());
    }

    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // isql goes on with exit code 0 after some failures, so anything on stderr is a failure too.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || !errors.trimmed().isEmpty()) {
        // The message shows the arguments and both outputs but not the input, so a failing script
        // has to be found from isql's own error text.
        throw std::runtime_error(program.toStdString() + " " + arguments.join(' ').toStdString()
            + " failed (exit " + std::to_string(process.exitCode()) + "):\n" + errors.toStdString()
            + output.toStdString());
    }
    return output;
}
