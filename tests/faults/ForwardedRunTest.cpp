/*
 * Prepares each test's own way to the server: the gate is opened first, because the settings file
 * has to name the gate's port instead of the server's.
 */
#include "ForwardedRunTest.h"

#include "support/FileContent.h"

int ForwardedRunTest::runs = 0;

void ForwardedRunTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SuiteDatabaseTest::SetUp());
    gate = std::make_unique<PortForwarder>(server->port());
    ASSERT_TRUE(gate->open());
    backups = folder->makeFolder(QStringLiteral("backups-%1").arg(++runs)) + u'/';
    settings = folder->filePath(QStringLiteral("run-%1.ini").arg(runs));
    ASSERT_TRUE(writeContent(settings,
        QStringLiteral("localhost/%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
            .arg(gate->port())
            .arg(*database, backups)
            .toUtf8()));
}
