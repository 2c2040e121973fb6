/*
 * Runs the index switch against a scripted connection and a scripted user, then checks the journal
 * they share or the arguments that reached the connection. A test builds a SwitchRun, adjusts its
 * fields, rows or refusals, and only then calls it. The expected lists depend on how the
 * connection records: a select or execute is noted even when it is refused, while connect, start,
 * commit and rollback are noted only once they succeed.
 */
#include "indexes/IndexSwitch.h"

#include "ScriptedIndexView.h"
#include "ScriptedSqlConnection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The text is also the key under which the scripted connection finds its rows, so it must match
// the switch's query to the character; any difference makes the select throw. The double quotes
// around RDB$ delimit a string in SQL dialect 1, whereas dialect 3 would read them as an
// identifier.
const std::string kDeactivationListing =
    R"sql(SELECT 'alter index '|| RDB$INDEX_NAME ||' INACTIVE;' FROM RDB$INDICES WHERE NOT (RDB$INDEX_NAME STARTING WITH "RDB$");)sql";
const std::string kActivationListing =
    R"sql(SELECT 'alter index '|| RDB$INDEX_NAME ||' ACTIVE;' FROM RDB$INDICES WHERE NOT (RDB$INDEX_NAME STARTING WITH "RDB$");)sql";

// Rows as the server sends them: the name padded to CHAR(31) inside the text.
std::string padded(const std::string& name, const std::string& action)
{
    // T_NAME has 6 characters, so 25 blanks fill it up to 31 and one more separates it from the
    // action. The name must not be longer than 31 characters, as the subtraction is unsigned.
    return "alter index " + name + std::string(31 - name.size(), ' ') + " " + action + ";";
}
const std::string kOffName = padded("T_NAME", "INACTIVE");
const std::string kOffCode = padded("T_CODE", "INACTIVE");
const std::string kOnName = padded("T_NAME", "ACTIVE");
const std::string kOnCode = padded("T_CODE", "ACTIVE");

// Journal form of the listings: the connection puts "select " before the SQL it receives, and the
// SQL itself begins with SELECT.
const std::string kSelectOff = "select " + kDeactivationListing;
const std::string kSelectOn = "select " + kActivationListing;

// One switch with its doubles. It can be called more than once: the connection's state, the
// answers left over and the journal carry on from one call to the next.
struct SwitchRun {
    explicit SwitchRun(std::deque<bool> answers)
        : connection(journal)
        , view(journal, std::move(answers))
    {
        connection.rowsOfListing[kDeactivationListing] = {kOffName, kOffCode};
        connection.rowsOfListing[kActivationListing] = {kOnName, kOnCode};
    }
    void operator()() { IndexSwitch(connection, view).run(fields); }

    // Declared ahead of the connection and the view, which hold references to it, so it is
    // destroyed after both.
    RecordedSteps journal;
    ScriptedSqlConnection connection;
    ScriptedIndexView view;
    // The window's fields.
    Connection fields{QStringLiteral("localhost/3050"), QStringLiteral("/data/base.gdb"),
        QStringLiteral("SYSDBA"), QStringLiteral("masterkey")};
};

TEST(IndexSwitchTest, CancelToBothQuestionsOnlyConnectsAndDisconnects)
{
    SwitchRun run({false, false});
    run();
    EXPECT_EQ(run.journal, (RecordedSteps{"connect", kAskOff, kAskOn, "disconnect"}));
}

TEST(IndexSwitchTest, ConnectsWithTheFieldsAsTheyStandInDialectOne)
{
    SwitchRun run({false, false});
    // The blanks around the values are deliberate, as they must arrive untrimmed. With an empty
    // server the connection string still starts with ":/".
    run.fields = {QString(), QStringLiteral("C:\\Base\\BASE.GDB "), QStringLiteral(" sysdba  "),
        QStringLiteral("пароль ")};
    run();

    EXPECT_EQ(run.connection.connectionString, ":/C:\\Base\\BASE.GDB ");
    EXPECT_EQ(run.connection.paramLines,
        (std::vector<std::string>{"user_name= sysdba  ", "password=пароль ", "lc_ctype=WIN1251"}));
    EXPECT_EQ(run.connection.dialect, 1);
}

TEST(IndexSwitchTest, OkThenCancelSwitchesOffInOneTransaction)
{
    SwitchRun run({true, false});
    run();
    EXPECT_EQ(run.journal,
        (RecordedSteps{"connect", kAskOff, "start", kSelectOff, "execute " + kOffName,
            "execute " + kOffCode, "commit", kSwitchedOff, kAskOn, "disconnect"}));
    // isc_tpb_version3, write, nowait, concurrency
    EXPECT_EQ(run.connection.tpb, std::string("\x03\x09\x07\x02", 4));
}

TEST(IndexSwitchTest, FailedDeactivationIsRolledBackAndActivationStillRuns)
{
    SwitchRun run({true, true});
    // The second statement is the one refused, so the first has already run when the rollback
    // comes. The refused one still shows in the journal as an execute entry.
    run.connection.refusedStatements = {kOffCode};
    run();
    EXPECT_EQ(run.journal,
        (RecordedSteps{"connect", kAskOff, "start", kSelectOff, "execute " + kOffName,
            "execute " + kOffCode, "rollback", kQueryFailed, kAskOn, "start", kSelectOn,
            "execute " + kOnName, "execute " + kOnCode, "commit", kSwitchedOn, "disconnect"}));
}

TEST(IndexSwitchTest, EveryRefusalInsideAStepRollsItBack)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedSqlConnection&)> refuse;
        RecordedSteps stepUntilRefused;
    };
    // Each list holds the entries between "start" and the rollback. A refused commit adds none of
    // its own, so the third case ends with the last statement.
    const Case cases[] = {
        {"listing", [](ScriptedSqlConnection& c) { c.refusedStatements = {kDeactivationListing}; },
            {kSelectOff}},
        {"first statement", [](ScriptedSqlConnection& c) { c.refusedStatements = {kOffName}; },
            {kSelectOff, "execute " + kOffName}},
        {"commit", [](ScriptedSqlConnection& c) { c.refuseCommit = true; },
            {kSelectOff, "execute " + kOffName, "execute " + kOffCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchRun run({true, false});
        c.refuse(run.connection);
        run();

        // The frame around the refused part is the same in each case. The second question still
        // comes after the failure, and the scripted false then ends the run.
        RecordedSteps expected{"connect", kAskOff, "start"};
        expected.insert(expected.end(), c.stepUntilRefused.begin(), c.stepUntilRefused.end());
        expected.insert(expected.end(), {"rollback", kQueryFailed, kAskOn, "disconnect"});
        EXPECT_EQ(run.journal, expected);
    }
}

TEST(IndexSwitchTest, DatabaseWithoutUserIndexesCommitsBothSteps)
{
    SwitchRun run({true, true});
    // Empty lists differ from absent ones: a listing with no entry in the map throws and would end
    // in a rollback, while an empty list gives no rows and lets the step commit.
    run.connection.rowsOfListing = {{kDeactivationListing, {}}, {kActivationListing, {}}};
    run();
    EXPECT_EQ(run.journal,
        (RecordedSteps{"connect", kAskOff, "start", kSelectOff, "commit", kSwitchedOff, kAskOn,
            "start", kSelectOn, "commit", kSwitchedOn, "disconnect"}));
}

TEST(IndexSwitchTest, RefusedConnectEscapesBeforeAnyQuestion)
{
    SwitchRun run({true, true});
    run.connection.refuseConnect = true;
    try {
        run();
        FAIL() << "the refused connect did not escape";
    } catch (const fb::Error& error) {
        EXPECT_STREQ(error.what(), "Unable to complete network request");
    }
    // Connect is recorded only after it succeeds, and disconnecting a closed connection records
    // nothing, so an empty journal also proves that no question was asked.
    EXPECT_TRUE(run.journal.empty());
}

TEST(IndexSwitchTest, FailureOutsideTheStatementsEscapesAndClosesTheConnection)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedSqlConnection&)> refuse;
        RecordedSteps expected;
    };
    // A refused rollback needs a failure that leads to it, hence the refused commit beside it.
    // Neither leaves an entry, so the journal goes straight from the last statement to
    // "disconnect".
    const Case cases[] = {
        {"transaction start", [](ScriptedSqlConnection& c) { c.refuseStart = true; },
            {"connect", kAskOff, "disconnect"}},
        {"rollback", [](ScriptedSqlConnection& c) { c.refuseRollback = c.refuseCommit = true; },
            {"connect", kAskOff, "start", kSelectOff, "execute " + kOffName, "execute " + kOffCode,
                "disconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first answer serves the failing run, which ends before its second question. The two
        // others are for the run that follows on the same objects.
        SwitchRun run({true, false, false});
        c.refuse(run.connection);
        EXPECT_THROW(run(), fb::Error);
        EXPECT_EQ(run.journal, c.expected);
        EXPECT_FALSE(run.connection.connected());

        // The next run starts from a closed connection instead of being refused at its connect.
        run.journal.clear();
        // The refusals must be lifted by hand, since the connection keeps them across runs.
        run.connection.refuseStart = run.connection.refuseCommit = run.connection.refuseRollback =
            false;
        run();
        EXPECT_EQ(run.journal, (RecordedSteps{"connect", kAskOff, kAskOn, "disconnect"}));
    }
}

} // namespace
