#include "FakeSqlConnection.h"
#include "ScriptedIndexView.h"

#include "indexes/IndexSwitch.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string DeactivationListing =
    R"sql(SELECT 'alter index '|| RDB$INDEX_NAME ||' INACTIVE;' FROM RDB$INDICES WHERE NOT (RDB$INDEX_NAME STARTING WITH "RDB$");)sql";
const std::string ActivationListing =
    R"sql(SELECT 'alter index '|| RDB$INDEX_NAME ||' ACTIVE;' FROM RDB$INDICES WHERE NOT (RDB$INDEX_NAME STARTING WITH "RDB$");)sql";

// Rows as the server sends them: the name padded to CHAR(31) inside the text.
std::string padded(const std::string& name, const std::string& action)
{
    return "alter index " + name + std::string(31 - name.size(), ' ') + " " + action + ";";
}
const std::string OffName = padded("T_NAME", "INACTIVE");
const std::string OffCode = padded("T_CODE", "INACTIVE");
const std::string OnName = padded("T_NAME", "ACTIVE");
const std::string OnCode = padded("T_CODE", "ACTIVE");

const std::string AskOff = "ask Деактивировать Индексы ?";
const std::string AskOn = "ask Активировать Индексы ?";
const std::string SwitchedOff = "message Индексы отключены ";
const std::string SwitchedOn = "message Индексы включены ";
const std::string QueryFailed = "message ошибка запроса индексов ";

const std::string SelectOff = "select " + DeactivationListing;
const std::string SelectOn = "select " + ActivationListing;

struct SwitchRun {
    explicit SwitchRun(std::deque<bool> answers)
        : connection(journal)
        , view(journal, std::move(answers))
    {
        connection.rowsOfListing[DeactivationListing] = {OffName, OffCode};
        connection.rowsOfListing[ActivationListing] = {OnName, OnCode};
    }
    void operator()() { IndexSwitch(connection, view).run(); }

    Journal journal;
    FakeSqlConnection connection;
    ScriptedIndexView view;
};

TEST(IndexSwitch, CancelToBothQuestionsOnlyConnectsAndDisconnects)
{
    SwitchRun run({false, false});
    run();
    EXPECT_EQ(run.journal, (Journal{"connect", AskOff, AskOn, "disconnect"}));
}

TEST(IndexSwitch, ConnectsWithTheFieldsAsTheyStandInDialectOne)
{
    SwitchRun run({false, false});
    run.view.server = QString();
    run.view.database = QStringLiteral("C:\\Base\\BASE.GDB ");
    run.view.user = QStringLiteral(" sysdba  ");
    run.view.secret = QStringLiteral("пароль ");
    run();

    EXPECT_EQ(run.connection.connectionString, ":/C:\\Base\\BASE.GDB ");
    EXPECT_EQ(run.connection.paramLines,
              (std::vector<std::string>{"user_name= sysdba  ", "password=пароль ", "lc_ctype=WIN1251"}));
    EXPECT_EQ(run.connection.dialect, 1);
}

TEST(IndexSwitch, OkThenCancelSwitchesOffInOneTransaction)
{
    SwitchRun run({true, false});
    run();
    EXPECT_EQ(run.journal, (Journal{"connect", AskOff, "start", SelectOff, "execute " + OffName,
                                    "execute " + OffCode, "commit", SwitchedOff, AskOn, "disconnect"}));
    // isc_tpb_version3, write, nowait, concurrency
    EXPECT_EQ(run.connection.tpb, std::string("\x03\x09\x07\x02", 4));
}

TEST(IndexSwitch, FailedDeactivationIsRolledBackAndActivationStillRuns)
{
    SwitchRun run({true, true});
    run.connection.refusedStatements = {OffCode};
    run();
    EXPECT_EQ(run.journal,
              (Journal{"connect", AskOff, "start", SelectOff, "execute " + OffName, "execute " + OffCode,
                       "rollback", QueryFailed, AskOn, "start", SelectOn, "execute " + OnName,
                       "execute " + OnCode, "commit", SwitchedOn, "disconnect"}));
}

TEST(IndexSwitch, EveryRefusalInsideAStepRollsItBack)
{
    struct Case {
        const char* what;
        std::function<void(FakeSqlConnection&)> refuse;
        Journal stepUntilRefused;
    };
    const Case cases[] = {
        {"listing", [](FakeSqlConnection& c) { c.refusedStatements = {DeactivationListing}; }, {SelectOff}},
        {"first statement", [](FakeSqlConnection& c) { c.refusedStatements = {OffName}; },
         {SelectOff, "execute " + OffName}},
        {"commit", [](FakeSqlConnection& c) { c.refuseCommit = true; },
         {SelectOff, "execute " + OffName, "execute " + OffCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchRun run({true, false});
        c.refuse(run.connection);
        run();

        Journal expected{"connect", AskOff, "start"};
        expected.insert(expected.end(), c.stepUntilRefused.begin(), c.stepUntilRefused.end());
        expected.insert(expected.end(), {"rollback", QueryFailed, AskOn, "disconnect"});
        EXPECT_EQ(run.journal, expected);
    }
}

TEST(IndexSwitch, DatabaseWithoutUserIndexesCommitsBothSteps)
{
    SwitchRun run({true, true});
    run.connection.rowsOfListing = {{DeactivationListing, {}}, {ActivationListing, {}}};
    run();
    EXPECT_EQ(run.journal, (Journal{"connect", AskOff, "start", SelectOff, "commit", SwitchedOff, AskOn,
                                    "start", SelectOn, "commit", SwitchedOn, "disconnect"}));
}

TEST(IndexSwitch, RefusedConnectEscapesBeforeAnyQuestion)
{
    SwitchRun run({true, true});
    run.connection.refuseConnect = true;
    try {
        run();
        FAIL() << "the refused connect did not escape";
    } catch (const fb::Error& error) {
        EXPECT_STREQ(error.what(), "Unable to complete network request");
    }
    EXPECT_TRUE(run.journal.empty());
}

TEST(IndexSwitch, FailureOutsideTheStatementsEscapesAndClosesTheConnection)
{
    struct Case {
        const char* what;
        std::function<void(FakeSqlConnection&)> refuse;
        Journal expected;
    };
    const Case cases[] = {
        {"transaction start", [](FakeSqlConnection& c) { c.refuseStart = true; },
         {"connect", AskOff, "disconnect"}},
        {"rollback", [](FakeSqlConnection& c) { c.refuseRollback = c.refuseCommit = true; },
         {"connect", AskOff, "start", SelectOff, "execute " + OffName, "execute " + OffCode, "disconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchRun run({true, false, false});
        c.refuse(run.connection);
        EXPECT_THROW(run(), fb::Error);
        EXPECT_EQ(run.journal, c.expected);
        EXPECT_FALSE(run.connection.connected());

        // The next run starts from a closed connection instead of being refused at its connect.
        run.journal.clear();
        run.connection.refuseStart = run.connection.refuseCommit = run.connection.refuseRollback = false;
        run();
        EXPECT_EQ(run.journal, (Journal{"connect", AskOff, AskOn, "disconnect"}));
    }
}

} // namespace
