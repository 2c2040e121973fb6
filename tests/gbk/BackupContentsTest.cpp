#include "support/BackupBytes.h"
#include "support/BackupFixtures.h"

#include "gbk/BackupFileCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "NAME" for a table, "NAME (view)" for a view.
std::vector<std::string> relations(const BackupContents& contents)
{
    std::vector<std::string> names;
    for (const BackupRelation& relation : contents.relations)
        names.push_back(relation.name + (relation.view ? " (view)" : ""));
    return names;
}

// "NAME on TABLE", with " inactive" for an index backed up inactive.
std::vector<std::string> indexes(const BackupContents& contents)
{
    std::vector<std::string> names;
    for (const BackupIndex& index : contents.indexes)
        names.push_back(index.name + " on " + index.table + (index.active ? "" : " inactive"));
    return names;
}

// Format 11 as Firebird 4.0's backup.epp writes it: the view's BLR comes first among the blobs
// of its relation record, an index's inactive flag after its segment count, a name in UTF-8 with
// a blank inside, and attributes of a table around its name that the listing reads past.
QByteArray format11Backup()
{
    BackupBytes bytes(11, true, true);
    bytes.record(14).number(14, 3).number(5, 8192).end().record(1).text(11, "UTF8").end();
    bytes.record(3)
        .text(1, "\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4 2")
        .number(16, 1)
        .sourceBlob(13, {"stock"});
    bytes.text(12, "SYSDBA").flag(20, true).end();
    bytes.record(4)
        .text(1, "ID")
        .text(2, "RDB$1")
        .number(8, 8)
        .number(10, 4)
        .number(22, 1)
        .end()
        .record(9);
    bytes.record(3).text(1, "V_STOCK").blob(2, "\x05\x02\x04\x00\x4c").number(16, 1);
    bytes.sourceBlob(14, {"select id from stock"}).text(12, "SYSDBA").end();
    bytes.record(4).text(1, "ID").text(2, "RDB$1").number(4, 1).text(3, "ID").end();
    bytes.record(11)
        .text(8, "\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4 2")
        .number(9, 1)
        .text(10, "S")
        .end()
        .record(9);
    bytes.record(8).text(1, "\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4 2").end();
    bytes.record(5)
        .text(1, "RDB$PRIMARY1")
        .number(2, 1)
        .number(3, 0)
        .number(4, 1)
        .text(5, "ID")
        .number(7, 0)
        .end();
    bytes.record(5).text(1, "STOCK_OLD").number(2, 1).number(3, 1).number(4, 0).text(5, "ID");
    bytes.sourceBlob(9, {"kept off"}).number(7, 1).end();
    bytes.row(std::string("\x01\x00\x00\x00", 4));
    bytes.record(9);
    bytes.record(8).text(1, "V_STOCK").end().record(9);
    return bytes.file();
}

struct ContentsCase {
    const char* name;
    QByteArray bytes;
    std::vector<std::string> relations;
    std::vector<std::string> indexes;
};

// The fixtures are Firebird 3.0 backups of rich.sql: two tables, a view, the indexes of their
// keys, a unique one and an expression one, all active.
TEST(BackupContentsTest, ListsTheTablesViewsAndIndexesOfEachBackup)
{
    const std::vector<std::string> richRelations{"PEOPLE", "PETS", "GROWN_UPS (view)"};
    const std::vector<std::string> richIndexes{"RDB$PRIMARY2 on PETS", "RDB$FOREIGN3 on PETS",
        "RDB$PRIMARY1 on PEOPLE", "PEOPLE_NAME on PEOPLE", "PEOPLE_UPPER on PEOPLE"};
    const ContentsCase cases[] = {
        {"Firebird 3.0 service backup, transportable", fixture("rich-transportable.gbk"),
            richRelations, richIndexes},
        {"Firebird 3.0 service backup, -nt", fixture("rich-plain.gbk"), richRelations, richIndexes},
        {"format 11", format11Backup(),
            {"\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4 2", "V_STOCK (view)"},
            {"RDB$PRIMARY1 on \xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4 2",
                "STOCK_OLD on \xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4 2 inactive"}},
        {"no tables", BackupBytes::smallestWhole(), {}, {}},
    };
    for (const ContentsCase& backup : cases) {
        SCOPED_TRACE(backup.name);
        const BackupFileVerdict verdict = check(backup.bytes);
        ASSERT_EQ(verdict.kind, BackupFileVerdict::Kind::Whole) << verdict.reason;
        EXPECT_EQ(relations(verdict.contents), backup.relations);
        EXPECT_EQ(indexes(verdict.contents), backup.indexes);
    }
}

// Only a walk to the end record has seen every table: what a cut file lists is what it has.
TEST(BackupContentsTest, ACutFileListsTheTablesBeforeItsCut)
{
    const QByteArray whole = fixture("rich-plain.gbk");
    const qsizetype secondTable = whole.indexOf(QByteArray("\x03\x01\x04PETS", 7));
    ASSERT_GT(secondTable, 0);
    const BackupFileVerdict cut = check(whole.left(secondTable));
    EXPECT_EQ(cut.kind, BackupFileVerdict::Kind::Cut);
    EXPECT_EQ(relations(cut.contents), std::vector<std::string>{"PEOPLE"});
    EXPECT_EQ(indexes(cut.contents), std::vector<std::string>());
}

} // namespace
