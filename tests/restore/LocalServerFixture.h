#pragma once

#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include <QString>
#include <gtest/gtest.h>

// The test server as the restore reaches it: this process's client library finds it on a Local
// attach. Each test gets a folder of its own that the server may write to.
class LocalServerFixture : public ::testing::Test {
protected:
    void SetUp() override { testServer.pointClientLibraryHere(); }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    // A backup of the database made by the backup run; returns the file it wrote.
    QString backupWithBackupRun(const QString& database) const;

    const TestServer testServer;

private:
    const TestServerFolder m_folder{testServer, QStringLiteral("restore")};
};
