#include "LocalServerFixture.h"

#include "backup/BackupRun.h"
#include "firebird/ServiceManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QString environment(const char* name)
{
    return qEnvironmentVariable(name);
}

QString sqlQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class QuietBackupView : public BackupView {
public:
    QuietBackupView(QString server, QString database, QString folder, QString user, QString password)
        : m_server(std::move(server))
        , m_database(std::move(database))
        , m_folder(std::move(folder))
        , m_user(std::move(user))
        , m_password(std::move(password))
    {
    }

    QString serverName() const override { return m_server; }
    QString databaseFile() const override { return m_database; }
    QString backupFolder() const override { return m_folder; }
    QString login() const override { return m_user; }
    QString password() const override { return m_password; }
    void setCaption(const QString&) override {}
    void appendLog(const QString& line) override { log << line; }
    void beginBusy() override {}
    void endBusy() override {}

    QStringList log;

private:
    QString m_server, m_database, m_folder, m_user, m_password;
};

} // namespace

void LocalServerFixture::SetUp()
{
    server = environment("DBBACKUP_TEST_SERVER");
    user = environment("DBBACKUP_TEST_USER");
    password = environment("DBBACKUP_TEST_PASSWORD");
    const QString base = environment("DBBACKUP_TEST_DIR");
    if (server.isEmpty() || user.isEmpty() || base.isEmpty() || qEnvironmentVariableIsEmpty("FIREBIRD"))
        FAIL() << "DBBACKUP_TEST_SERVER, DBBACKUP_TEST_USER, DBBACKUP_TEST_PASSWORD, DBBACKUP_TEST_DIR "
                  "and FIREBIRD must name a running Firebird server";
    m_folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/restore-XXXXXX"));
    ASSERT_TRUE(m_folder->isValid());
    // The server runs as another user and creates the databases and backups here.
    ASSERT_TRUE(QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

QString LocalServerFixture::path(const QString& name) const
{
    return m_folder->filePath(name);
}

void LocalServerFixture::createDatabase(const QString& file, const QString& sql)
{
    runIsql(QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3;\n%4\nCOMMIT;\n")
                .arg(sqlQuoted(server + QLatin1Char(':') + file), sqlQuoted(user), sqlQuoted(password), sql));
}

QString LocalServerFixture::query(const QString& file, const QString& sql)
{
    return runIsql(QStringLiteral("SET HEADING OFF;\nCONNECT %1 USER %2 PASSWORD %3;\n%4\n")
                       .arg(sqlQuoted(server + QLatin1Char(':') + file), sqlQuoted(user), sqlQuoted(password), sql));
}

QString LocalServerFixture::backupWithBackupRun(const QString& database)
{
    const QString folder = path(QStringLiteral("backups"));
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the backup folder");
    QFile::setPermissions(folder, QFile::permissions(m_folder->path()));
    fb::ServiceManager service("gds32.dll");
    QuietBackupView view(server, database, folder + QLatin1Char('/'), user, password);
    const SystemClock clock;
    BackupRun(service, view, clock).run();
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.gbk")}, QDir::Files);
    if (written.size() != 1)
        throw std::runtime_error("the backup run wrote no file: " + view.log.join(QLatin1Char('\n')).toStdString());
    return QDir(folder).filePath(written.first());
}

QString LocalServerFixture::runIsql(const QString& script)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-m")});
    if (!isql.waitForStarted())
        throw std::runtime_error("cannot run isql-fb");
    isql.write(script.toLocal8Bit());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(isql.readAll());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + output.toStdString());
    return output;
}
