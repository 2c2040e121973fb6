/*
 * Checks against the running server that it can write at both levels of a test folder, that the
 * folder's end removes everything, and that makeFolder refuses paths leading out.
 */
#include "support/TestServerFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

TEST(TestServerFolderTest, ServerWritesInItAndBelowItAndAllOfItGoesAtTheEnd)
{
    const TestServer server;
    auto folder = std::make_unique<TestServerFolder>(server, "folder-test");
    const QString top = folder->path();
    EXPECT_EQ(QFileInfo(top).absolutePath(), QFileInfo(server.workDir()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(top).fileName().startsWith("folder-test-")) << top.toStdString();

    const QString below = folder->makeFolder("backups/daily");
    EXPECT_EQ(below, top + "/backups/daily");
    for (const QString& database : {folder->filePath("top.fdb"), below + "/below.fdb"}) {
        server.createDatabase(database, "create table t (id integer);");
        EXPECT_TRUE(QFileInfo(database).isFile()) << database.toStdString();
    }

    // Deleting a file takes write permission on its folder, not ownership of the file, so the
    // databases go although another user made them.
    folder.reset();
    EXPECT_FALSE(QFileInfo::exists(top));
}

TEST(TestServerFolderTest, MakesNoFolderOutsideItself)
{
    const TestServer server;
    const TestServerFolder folder(server);
    // The second path goes down before it climbs out; the null one names the folder itself.
    for (const QString& outside :
        {QStringLiteral("../escaped"), QStringLiteral("a/../../escaped"), QString()}) {
        EXPECT_THROW(folder.makeFolder(outside), std::runtime_error) << outside.toStdString();
        EXPECT_FALSE(QFileInfo::exists(server.workDir() + "/escaped"));
    }
}

} // namespace
