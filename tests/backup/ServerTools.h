#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The Firebird server the tests talk to, as the test run names it, and the command line tools
// that set up and check databases on it.
struct TestServerSettings {
    static QString required(const char* name)
    {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            ADD_FAILURE() << name << " is not set: these tests need a running Firebird server";
        return value;
    }

    QString server = required("DBBACKUP_TEST_SERVER");
    QString user = required("DBBACKUP_TEST_USER");
    QString password = required("DBBACKUP_TEST_PASSWORD");
    QString dir = required("DBBACKUP_TEST_DIR");

    QString onServer(const QString& file) const { return server + QLatin1Char(':') + file; }
};

struct ToolResult {
    int exitCode = -1;
    QString output;
};

inline ToolResult runTool(const QString& program, const QStringList& arguments,
                          const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, program + QStringLiteral(" did not start")};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// A folder of one test's own inside the folder the server may write to, with the databases
// made there through isql-fb.
class ServerFolder {
public:
    explicit ServerFolder(const TestServerSettings& settings)
        : m_settings(settings)
        , m_dir(settings.dir + QStringLiteral("/backup-XXXXXX"))
    {
        // The server runs as another user and writes its files here.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }

    bool isValid() const { return m_dir.isValid(); }
    // With the final "/", as a backup folder must be typed.
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString path(const QString& name) const { return folder() + name; }

    ToolResult isql(const QString& script) const
    {
        return runTool(QStringLiteral("isql-fb"),
                       {QStringLiteral("-q"), QStringLiteral("-user"), m_settings.user,
                        QStringLiteral("-password"), m_settings.password},
                       script.toLocal8Bit());
    }

    // A database with rows that a restore of its backup must bring back.
    ToolResult createDatabase(const QString& file) const
    {
        return isql(QStringLiteral("create database '%1';\n"
                                   "create table stock (id integer not null primary key, title varchar(40));\n"
                                   "insert into stock values (1, 'first');\n"
                                   "insert into stock values (2, 'second');\n"
                                   "insert into stock values (3, 'third');\n"
                                   "commit;\n")
                        .arg(m_settings.onServer(file)));
    }

    ToolResult rows(const QString& file) const
    {
        return isql(QStringLiteral("connect '%1';\nselect id, title from stock order by id;\n")
                        .arg(m_settings.onServer(file)));
    }

    ToolResult restore(const QString& backupFile, const QString& database) const
    {
        return runTool(QStringLiteral("gbak"),
                       {QStringLiteral("-c"), QStringLiteral("-user"), m_settings.user,
                        QStringLiteral("-password"), m_settings.password, backupFile,
                        m_settings.onServer(database)});
    }

    QStringList backupFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("back_up*.gbk")}, QDir::Files, QDir::Name);
    }

private:
    const TestServerSettings& m_settings;
    QTemporaryDir m_dir;
};
