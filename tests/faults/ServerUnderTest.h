#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The Firebird server the tests run against, as the test run names it (scripts/fbserver env):
// DBBACKUP_TEST_SERVER ("localhost/3051"), DBBACKUP_TEST_USER, DBBACKUP_TEST_PASSWORD,
// DBBACKUP_TEST_DIR (a folder the server writes to) and DBBACKUP_TEST_FBROOT (its root folder).
// FIREBIRD and FIREBIRD_LOCK name the same root, so the restore's loopback finds its port.
struct ServerUnderTest {
    QString server = qEnvironmentVariable("DBBACKUP_TEST_SERVER");
    QString user = qEnvironmentVariable("DBBACKUP_TEST_USER");
    QString password = qEnvironmentVariable("DBBACKUP_TEST_PASSWORD");
    QString dir = qEnvironmentVariable("DBBACKUP_TEST_DIR");
    QString root = qEnvironmentVariable("DBBACKUP_TEST_FBROOT");

    // The variables the run left unset; empty when the server is fully named.
    QStringList missing() const;
    // The port of "host/port", 3050 without one.
    quint16 port() const;
    QString onServer(const QString& file) const { return server + QLatin1Char(':') + file; }

    // isql-fb with the script on its standard input, connected to the database when one is
    // named (isql's own CONNECT takes no long path); the credentials go through its environment,
    // never a command line. Throws std::runtime_error with isql's output when it fails.
    QString isql(const QString& script, const QString& database = QString()) const;
    // The output of sql run in the database, heading off.
    QString query(const QString& database, const QString& sql) const;
    void createDatabase(const QString& database, const QString& sql) const;

    // A database whose stock table has three rows and an index; moreSql adds to it.
    void createStockDatabase(const QString& database, const QString& moreSql = QString()) const;
    // The stock rows as "1:first 2:second 3:third".
    QString stockRows(const QString& database) const;
    static QString expectedStockRows();

    // True once the service manager accepts an attach with the test credentials.
    bool answers() const;
    // The pid the guardian wrote for the server it runs, 0 when there is none.
    int serverPid() const;
};

// A folder of one test's own in DBBACKUP_TEST_DIR, which the server (another user) may write.
class ServerFolder {
public:
    explicit ServerFolder(const ServerUnderTest& server);

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // With the final "/", as a backup folder is typed in the window.
    QString asBackupFolder() const { return m_dir.path() + QLatin1Char('/'); }
    // Makes a subfolder (and those above it) that the server may write to.
    QString makeFolder(const QString& relativePath) const;
    QStringList backupFiles() const;

private:
    QTemporaryDir m_dir;
};

QByteArray contentOf(const QString& file);
bool writeContent(const QString& file, const QByteArray& content);
