/*
 * Keeps one server, folder and database in statics that deriving suites use in turn: made once,
 * checked before each test, then freed.
 */
#include "SuiteDatabaseTest.h"

#include <exception>

FaultServer* SuiteDatabaseTest::server = nullptr;
TestServerFolder* SuiteDatabaseTest::folder = nullptr;
QString* SuiteDatabaseTest::database = nullptr;
std::string* SuiteDatabaseTest::setUpFailure = nullptr;

void SuiteDatabaseTest::makeSuite(const QString& stem, const Fill& fill)
{
    try {
        server = new FaultServer;
        folder = new TestServerFolder(*server, stem);
        database = new QString(folder->filePath(QStringLiteral("large.fdb")));
        fill(*server, *database);
    } catch (const std::exception& error) {
        setUpFailure = new std::string(error.what());
    }
}

void SuiteDatabaseTest::TearDownTestSuite()
{
    // Reverse of creation, since the folder was built from the server; after a failed set-up some
    // may be null, which delete accepts.
    delete database;
    delete folder;
    delete server;
    delete setUpFailure;
    database = nullptr;
    folder = nullptr;
    server = nullptr;
    // Left set, it would fail the next suite's tests too.
    setUpFailure = nullptr;
}

void SuiteDatabaseTest::SetUp()
{
    // Comes first because a fill that throws leaves database non-null.
    ASSERT_EQ(setUpFailure, nullptr) << *setUpFailure;
    ASSERT_NE(database, nullptr)
        << "the suite made no database: its SetUpTestSuite calls makeSuite";
}
