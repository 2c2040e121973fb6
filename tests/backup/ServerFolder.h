#pragma once

#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One test's own folder inside the test server's work folder, so the backup files a test
// finds there are its own, and the database with rows that a restore must bring back.
class ServerFolder {
public:
    explicit ServerFolder(const TestServer& server)
        : m_server(server)
        , m_dir(server.workDir() + QStringLiteral("/backup-XXXXXX"))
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

    void createStockDatabase(const QString& file) const
    {
        m_server.createDatabase(file,
                                QStringLiteral("create table stock (id integer not null primary key, title varchar(40));\n"
                                               "insert into stock values (1, 'first');\n"
                                               "insert into stock values (2, 'second');\n"
                                               "insert into stock values (3, 'third');\n"));
    }

    QString stockRows(const QString& file) const
    {
        return m_server.isql(file, QStringLiteral("select id, title from stock order by id;\n"));
    }

    QStringList backupFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("back_up*.gbk")}, QDir::Files, QDir::Name);
    }

private:
    const TestServer& m_server;
    QTemporaryDir m_dir;
};
