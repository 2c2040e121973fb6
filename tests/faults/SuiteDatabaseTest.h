#pragma once

#include "support/FaultServer.h"
#include "support/TestServerFolder.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// Tests that share one database on the fault server, made once for their suite in a folder of
// the suite's own, since filling a large database takes a while. Each suite that derives from
// this makes its database in its SetUpTestSuite with makeSuite; the suites run one after another,
// and each one's files are removed after its last test. Making them throws nothing out of the
// suite's set-up: what went wrong is kept, and every test of the suite fails with it.
class SuiteDatabaseTest : public ::testing::Test {
protected:
    // Fills the database at `database` on `server`; it may make other files in the suite's folder.
    using Fill = std::function<void(FaultServer& server, const QString& database)>;

    // The folder is "<stem>-XXXXXX" in the server's work folder; the database is large.fdb in it.
    static void makeSuite(const QString& stem, const Fill& fill);
    static void TearDownTestSuite();

    // Fails the test, before its body runs, when the suite's database could not be made.
    void SetUp() override;

    static FaultServer* server;
    static TestServerFolder* folder;
    static QString* database;

private:
    static std::string* setUpFailure;
};
