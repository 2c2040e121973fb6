#pragma once

#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The test server in the terms of this layer: std::string paths and the parameter lines the
// client library's attach blocks are built from. Each test gets a folder of its own on the server,
// and the client library of this process reaches the server on a Local attach too.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override { testServer.pointClientLibraryHere(); }

    // A file in the test's folder.
    std::string path(const std::string& name) const;
    // A database path as the client library takes it over TCP.
    std::string remote(const std::string& file) const;
    std::vector<std::string> credentials() const;
    std::vector<std::string> credentialsWithPassword(const std::string& password) const;

    void createDatabase(const std::string& file, const std::string& sql) const;
    // Runs sql (heading off) in the database and returns the output with blanks squeezed out.
    std::string query(const std::string& file, const std::string& sql) const;
    void gbakBackup(const std::string& database, const std::string& backupFile) const;
    void gbakRestore(const std::string& backupFile, const std::string& database) const;

    const TestServer testServer;
    const std::string serverName = testServer.server().toStdString();
    const std::string login = testServer.user().toStdString();
    const std::string secret = testServer.password().toStdString();

private:
    const TestServerFolder m_folder{testServer, QStringLiteral("firebird")};
};
