// The listing of a backup's tables, views and indexes, held against what the server itself
// says of the database it backed up.
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include "gbk/BackupFileCheck.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Quoted names, a blank and Cyrillic letters in one, an index made inactive, a view, a global
// temporary table and an expression index: what the listing must read right.
const QString kSchema = QStringLiteral(
    "create table \"Склад 2\" (id integer not null primary key, title varchar(20));\n"
    "create unique index \"Склад имя\" on \"Склад 2\" (title);\n"
    "create table orders (id integer not null, stock integer references \"Склад 2\" (id));\n"
    "create index orders_upper on orders computed by (id + 1);\n"
    "create index orders_old on orders (id);\n"
    "create global temporary table scratchpad (x integer) on commit delete rows;\n"
    "create view stock_titles as select title from \"Склад 2\";\n"
    "commit;\n"
    "alter index orders_old inactive;\n"
    "commit;\n"
    "insert into \"Склад 2\" values (1, 'one');\n"
    "insert into orders values (1, 1);\n");

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The lines isql prints for a one-column query, each cut of its padding.
std::vector<std::string> rows(const TestServer& server, const QString& database, const QString& sql)
{
    std::vector<std::string> result;
    const QStringList lines =
        server.isql(database, QStringLiteral("set heading off;\n") + sql + QLatin1Char('\n'))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            result.push_back(line.trimmed().toStdString());
    }
    return sorted(result);
}

TEST(BackupContentsServerTest, ListsWhatTheServerSaysOfTheDatabaseItBackedUp)
{
    const TestServer server;
    const TestServerFolder folder(server, QStringLiteral("contents"));
    const QString database = folder.filePath(QStringLiteral("CONTENTS.FDB"));
    server.createDatabase(database, kSchema);
    const std::vector<std::string> relations = rows(server, database,
        QStringLiteral("select trim(trailing from rdb$relation_name) || iif(rdb$view_blr is null, "
                       "'', ' (view)') from rdb$relations\n"
                       "where coalesce(rdb$system_flag, 0) <> 1;"));
    const std::vector<std::string> indexes = rows(server, database,
        QStringLiteral(
            "select trim(trailing from i.rdb$index_name) || ' on ' || trim(trailing from "
            "i.rdb$relation_name)\n"
            "  || iif(coalesce(i.rdb$index_inactive, 0) = 0, '', ' inactive')\n"
            "from rdb$indices i join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name\n"
            "where coalesce(r.rdb$system_flag, 0) <> 1;"));
    ASSERT_EQ(relations, sorted({"Склад 2", "ORDERS", "SCRATCHPAD", "STOCK_TITLES (view)"}));
    // The keys' own indexes, the unique one, the expression one and the one made inactive.
    ASSERT_EQ(indexes.size(), 5u);
    ASSERT_NE(
        std::find(indexes.begin(), indexes.end(), "ORDERS_OLD on ORDERS inactive"), indexes.end());

    for (const QStringList& switches : {QStringList(), QStringList{QStringLiteral("-nt")}}) {
        SCOPED_TRACE(switches.join(QLatin1Char(' ')).toStdString());
        const QString backup =
            folder.filePath(QStringLiteral("contents%1.gbk").arg(switches.join(QString())));
        server.gbakBackup(database, backup, switches);
        const BackupFileVerdict verdict = checkBackupFile(backup);
        ASSERT_EQ(verdict.kind, BackupFileVerdict::Kind::Whole) << verdict.reason;

        std::vector<std::string> listedRelations;
        for (const BackupRelation& relation : verdict.contents.relations)
            listedRelations.push_back(relation.name + (relation.view ? " (view)" : ""));
        std::vector<std::string> listedIndexes;
        for (const BackupIndex& index : verdict.contents.indexes)
            listedIndexes.push_back(
                index.name + " on " + index.table + (index.active ? "" : " inactive"));
        EXPECT_EQ(sorted(listedRelations), relations);
        EXPECT_EQ(sorted(listedIndexes), indexes);
    }
}

} // namespace
