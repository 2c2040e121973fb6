/*
 * Feeds the lines of a verbose gbak restore, one at a time, to TrialRestoreOutput and checks what
 * it gathers from them: rows by table, whether the database was created, whether the restore
 * reached its end, and the warnings. The transcripts are put together from a common head and tail
 * with a case's own lines between them, so a cut or refused restore is simply a shorter list.
 */
#include "verify/TrialRestoreOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<const char*>;

// Lines as a Firebird 3.0.11 server sent them for a verbose restore, each ending in a blank.
const Lines kHead = {
    "gbak:opened file /b/x.gbk ",
    "gbak:transportable backup -- data in XDR format ",
    "gbak:\t\tbackup file is compressed ",
    "gbak:backup version is 10 ",
    "gbak:created database /b/x.verify-20261230-100203-42.fdb, page_size 8192 bytes ",
    "gbak:started transaction ",
    "gbak:restoring domain RDB$1 ",
    "gbak:committing metadata ",
};
// "committing metadata" stands in the head as well, so it cannot serve as the sign of the end: the
// cut case contains it and must still report that the end was not reached.
const Lines kTail = {
    "gbak:creating indexes ",
    "gbak:committing metadata ",
    "gbak:fixing views dbkey length ",
    "gbak:finishing, closing, and going home ",
    "gbak:adjusting the ONLINE and FORCED WRITES flags ",
};

struct OutputCase {
    const char* name;
    Lines lines;
    std::string tables; // "NAME=rows NAME=rows"
    bool created;
    bool reachedEnd;
    // Joined with "|", without the "gbak:" prefix and the blanks around the text. They are
    // separate from reachedEnd: in the "skipped parts" case the end is reached and there is still
    // a warning.
    std::string warnings;
};

Lines joined(std::initializer_list<Lines> parts)
{
    Lines lines;
    // Copies only the pointers; they stay valid because the lines are string literals.
    for (const Lines& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

std::string tablesOf(const TrialRestoreOutput& output)
{
    std::string text;
    // Keeps the order of tables(), so a change of order fails the comparison as a wrong count
    // does.
    for (const TrialRestoreOutput::TableRows& table : output.tables())
        text += (text.empty() ? "" : " ") + table.table.toStdString() + "="
            + std::to_string(table.rows);
    return text;
}

TEST(TrialRestoreOutputTest, CountsEachTablesRowsInTheOrderTheServerNamedThem)
{
    // V_BIG is announced as a table first and called a view only on the next line, so it has to be
    // taken out again: it is absent from the expected tables. The name "lower case" holds a blank
    // and must be read whole.
    const Lines metadata = {
        "gbak:restoring table ALPHA ",
        "gbak:    restoring column ID ",
        "gbak:restoring table EMPTY_ONE ",
        "gbak:restoring table V_BIG ",
        "gbak:    table V_BIG is a view ",
        "gbak:restoring table lower case ",
        "gbak:restoring table BIG ",
        "gbak:committing metadata ",
    };
    // The data comes in another order than the names, and not at all for a table without rows.
    const Lines data = {
        "gbak:restoring data for table BIG ",
        "gbak:   10000 records restored ",
        "gbak:   20000 records restored ",
        "gbak:   25000 records restored ",
        "gbak:    restoring index RDB$PRIMARY1 ",
        "gbak:restoring data for table lower case ",
        "gbak:   1 records restored ",
        "gbak:restoring data for table ALPHA ",
        "gbak:   3 records restored ",
    };
    // Progress lines give a running total, so the last one counts and they are not added up:
    // 10000, 20000, 25000 make BIG=25000. The cut case takes the first three data lines, the
    // table's name and two totals, and so ends at BIG=20000, with the other tables at 0.
    const OutputCase cases[] = {
        {"whole restore", joined({kHead, metadata, data, kTail}),
            "ALPHA=3 EMPTY_ONE=0 lower case=1 BIG=25000", true, true, ""},
        // A file cut short: the progress lines stop, the last step never comes, and no error.
        {"cut during a table's data", joined({kHead, metadata, {data.begin(), data.begin() + 3}}),
            "ALPHA=0 EMPTY_ONE=0 lower case=0 BIG=20000", true, false, ""},
        {"no tables at all", joined({kHead, kTail}), "", true, true, ""},
        {"refused before the create", {"gbak:opened file /b/x.gbk "}, "", false, false, ""},
        // What the server said of a backup damaged in its metadata: whole tables are skipped,
        // and the restore still ends as a whole one does.
        {"skipped parts",
            joined({kHead, {"gbak:do not recognize domain attribute 85 -- continuing "}, kTail}),
            "", true, true, "do not recognize domain attribute 85 -- continuing"},
        {"warnings of every kind",
            {"gbak:warning -- record could not be restored ", "gbak:   7 records ignored ",
                "gbak:skipped 12 bytes after reading a bad attribute 3 ",
                "gbak: WARNING:index X is broken",
                "gbak:error accessing BLOB column NOTE -- continuing "},
            "", false, false,
            "warning -- record could not be restored|7 records ignored|skipped 12 bytes after "
            "reading a bad attribute 3|"
            "WARNING:index X is broken|error accessing BLOB column NOTE -- continuing"},
        {"lines without the prefix are not parsed",
            {"restoring table X ", "   5 records restored "}, "", false, false, ""},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since it gathers state from line to line.
        TrialRestoreOutput output;
        // The order matters: a "records restored" line names no table and belongs to the one named
        // last before it.
        for (const char* line : c.lines)
            output.take(QString::fromUtf8(line));
        EXPECT_EQ(tablesOf(output), c.tables);
        EXPECT_EQ(output.createdDatabase(), c.created);
        EXPECT_EQ(output.reachedEnd(), c.reachedEnd);
        EXPECT_EQ(output.warnings().join(QLatin1Char('|')).toStdString(), c.warnings);
    }
}

} // namespace
