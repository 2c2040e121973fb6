#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The Firebird server of this machine, as the restore reaches it: DBBACKUP_TEST_SERVER
// ("localhost/3051") for the TCP helpers, DBBACKUP_TEST_USER, DBBACKUP_TEST_PASSWORD, and
// DBBACKUP_TEST_DIR, a folder the server can write. FIREBIRD and FIREBIRD_LOCK name the server's
// root, so the loopback provider finds its port.
//
// Each test gets a fresh folder in DBBACKUP_TEST_DIR that the server may write to.
class LocalServerFixture : public ::testing::Test {
protected:
    void SetUp() override;

    QString path(const QString& name) const;
    // isql-fb over TCP, the script (password included) on its standard input.
    void createDatabase(const QString& file, const QString& sql);
    // The rows a query prints, heading off.
    QString query(const QString& file, const QString& sql);
    // A backup of the database made by the backup run; returns the file it wrote.
    QString backupWithBackupRun(const QString& database);

    QString server;
    QString user;
    QString password;

private:
    QString runIsql(const QString& script);

    std::unique_ptr<QTemporaryDir> m_folder;
};
