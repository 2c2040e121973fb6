/*
 * Checks how judgeRestored() words its verdict on a restored database, with and without the
 * backup's contents to hold it against. One fixture describes a small backup, another the database
 * a whole restore of it leaves; the test damages copies of the second and expects a line for each
 * fault. Findings become strings, failed ones with "FAIL " in front, so that text, verdict and
 * order are compared together.
 */
#include "verify/ScratchChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

const QString kScratch = QStringLiteral("/b/x.verify-1.fdb");
// Repeats the path of kScratch, so the two must change together. It is a std::string so that the
// cases can append the counts with +. It ends in a blank because the bracketed counts follow.
const std::string kChecked =
    "scratch database /b/x.verify-1.fdb checked: online; every table, view and active index "
    "of the backup is there ";

// Two tables and a view; an index of each table, one backed up inactive; a name in Cyrillic.
BackupContents backup()
{
    BackupContents contents;
    contents.relations = {
        {"ORDERS", false}, {"\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4", false}, {"V_ORDERS", true}};
    // Each entry is the index, its table and whether the backup holds it as active. Two active and
    // one inactive give the "active indexes: 2, indexes backed up inactive: 1" of the passing
    // lines.
    contents.indexes = {{"RDB$PRIMARY1", "ORDERS", true},
        {"\xd0\x98\xd0\x9c\xd0\xaf", "\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4", true},
        {"ORDERS_OLD", "ORDERS", false}};
    return contents;
}

// What a whole restore of backup() leaves: everything active, the system's own tables beside.
RestoredDatabase restoredWhole()
{
    // shutdownMode is left at its default, which the cases expect to be reported as online.
    RestoredDatabase restored;
    // RDB$INDEX_0 here and RDB$DATABASE below are not in backup(): what the restored database has
    // beyond the backup must neither add a line nor change the counts.
    restored.indexActive = {{"RDB$PRIMARY1", true}, {"\xd0\x98\xd0\x9c\xd0\xaf", true},
        {"ORDERS_OLD", false}, {"RDB$INDEX_0", true}};
    restored.relations = {
        "ORDERS", "\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4", "V_ORDERS", "RDB$DATABASE"};
    return restored;
}

struct JudgeCase {
    const char* name;
    RestoredDatabase restored;
    // When false, judgeRestored() gets a null pointer for the contents, and its last argument
    // appears in the line as the reason why nothing was compared.
    bool withBackup;
    std::vector<std::string> lines; // "FAIL " before a failed one
};

std::vector<std::string> judged(const JudgeCase& c)
{
    // A local of its own, because judgeRestored() takes a pointer to it; it has to outlive the
    // call.
    const BackupContents contents = backup();
    std::vector<std::string> lines;
    for (const ScratchCheck::Finding& finding : judgeRestored(kScratch, c.restored,
             c.withBackup ? &contents : nullptr, QStringLiteral("a private folder")))
        lines.push_back((finding.failed ? "FAIL " : "") + finding.text.toStdString());
    return lines;
}

TEST(ScratchChecksTest, EachFaultOfTheRestoredDatabaseIsALineOfItsOwnNamingWhatIsWrong)
{
    RestoredDatabase indexLeftInactive = restoredWhole();
    // Set to false, the index is still there and is reported as inactive; erased, as in the next
    // database, it is reported as missing.
    indexLeftInactive.indexActive["\xd0\x98\xd0\x9c\xd0\xaf"] = false;
    indexLeftInactive.shutdownMode = 2;
    RestoredDatabase indexMissing = restoredWhole();
    indexMissing.indexActive.erase("RDB$PRIMARY1");
    RestoredDatabase inactiveBackupIndexActivated = restoredWhole();
    // The opposite change is no fault: an index inactive in the backup may be active now. The
    // counts describe the backup, so the line still says one was backed up inactive.
    inactiveBackupIndexActivated.indexActive["ORDERS_OLD"] = true;
    RestoredDatabase stoppedPartWay = restoredWhole();
    // The index of the lost table is erased too, and both are expected: the loss of a table does
    // not silence the line about its index.
    stoppedPartWay.relations.erase("\xd0\xa1\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4");
    stoppedPartWay.relations.erase("V_ORDERS");
    stoppedPartWay.indexActive.erase("\xd0\x98\xd0\x9c\xd0\xaf");
    RestoredDatabase fullShutdown = restoredWhole();
    fullShutdown.shutdownMode = 3;

    // Any failure replaces the "checked" line, so a case expects either that one line or only
    // failures. Failures come in a fixed order: tables and views, then indexes, then the shutdown
    // mode.
    const JudgeCase cases[] = {
        {"a whole restore", restoredWhole(), true,
            {kChecked + "(tables: 2, views: 1, active indexes: 2, indexes backed up inactive: 1)"}},
        {"an index backed up inactive and active now", inactiveBackupIndexActivated, true,
            {kChecked + "(tables: 2, views: 1, active indexes: 2, indexes backed up inactive: 1)"}},
        {"an index the restore could not build, the database kept offline", indexLeftInactive, true,
            {"FAIL index ИМЯ of table Склад is inactive after the restore, though active in the "
             "backup",
                "FAIL scratch database /b/x.verify-1.fdb is not online: the server keeps it shut "
                "down (single-user, "
                "MON$SHUTDOWN_MODE 2)"}},
        {"an index missing", indexMissing, true,
            {"FAIL index RDB$PRIMARY1 of table ORDERS is missing after the restore"}},
        {"a restore that stopped part-way", stoppedPartWay, true,
            {"FAIL table Склад of the backup is missing after the restore",
                "FAIL view V_ORDERS of the backup is missing after the restore",
                "FAIL index ИМЯ of table Склад is missing after the restore"}},
        {"without the backup's contents", restoredWhole(), false,
            {"scratch database /b/x.verify-1.fdb checked: online; its tables, views and indexes "
             "not held against the "
             "backup: a private folder"}},
        {"without the backup's contents, offline", fullShutdown, false,
            {"FAIL scratch database /b/x.verify-1.fdb is not online: the server keeps it shut down "
             "(full, "
             "MON$SHUTDOWN_MODE 3)"}},
    };
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(judged(c), ElementsAreArray(c.lines));
    }
}

} // namespace
