#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The Firebird server the server tests talk to, named by the environment:
// DBBACKUP_TEST_SERVER ("localhost/3051"), DBBACKUP_TEST_USER, DBBACKUP_TEST_PASSWORD and
// DBBACKUP_TEST_DIR, a folder the server can write. FIREBIRD and FIREBIRD_LOCK, when set, point
// the client library (and isql-fb, gbak) at the server's own configuration, which the
// loopback provider of a Local attach needs to find the server's port.
//
// Each test gets a fresh folder in DBBACKUP_TEST_DIR, removed at its end.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in the test's folder.
    std::string path(const std::string& name) const;
    // A database path as the client library takes it over TCP.
    std::string remote(const std::string& file) const;
    std::vector<std::string> credentials() const;
    std::vector<std::string> credentialsWithPassword(const std::string& password) const;

    // isql-fb over TCP; the password goes in the script, never on a command line.
    void createDatabase(const std::string& file, const std::string& sql);
    // Runs sql (heading off) in the database and returns the output with blanks squeezed out.
    std::string query(const std::string& file, const std::string& sql);
    // gbak with its own password file: a backup made on the server, a restore through it.
    void gbakBackup(const std::string& database, const std::string& backupFile);
    void gbakRestore(const std::string& backupFile, const std::string& database);

    std::string server_;
    std::string user_;
    std::string password_;

private:
    std::string run(const std::string& command);
    std::string runIsql(const std::string& script);

    std::string folder_;
};
