#include "FixtureDatabase.h"
#include "ScriptedIndexView.h"

#include "firebird/ClientSqlConnection.h"
#include "firebird/Error.h"
#include "indexes/IndexSwitch.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using IndexStates = std::map<std::string, std::string>;

// Plain indexes of several kinds, beside the server's own: the unnamed primary and foreign keys
// get RDB$ names and must stay out of the listing, or deactivating them would fail the step. A
// user's index whose name starts with RDB but not RDB$ is the user's all the same.
const QString kPlainSchema = QStringLiteral(R"sql(
create table customer (id integer not null primary key, name varchar(40), city varchar(30));
create index customer_name on customer (name);
create descending index customer_city on customer (city);
create index rdb_note on customer (city, name);
create table invoice (id integer not null, customer_id integer references customer (id), total numeric(12, 2));
create unique index invoice_id on invoice (id);
create index invoice_customer_total on invoice (customer_id, total);
commit;
insert into customer values (1, 'Иванов', 'Тверь');
insert into customer values (2, 'Petrov', 'Omsk');
insert into invoice values (10, 1, 99.50);
insert into invoice values (11, 2, 12.00);
)sql");
const std::set<std::string> kPlainUserIndexes = {
    "CUSTOMER_NAME", "CUSTOMER_CITY", "RDB_NOTE", "INVOICE_ID", "INVOICE_CUSTOMER_TOTAL"};

// The named constraints' indexes come last in the listing, after plain ones that the server
// does switch off until the step is rolled back.
const QString kConstrainedSchema = QStringLiteral(R"sql(
create table note (id integer not null, body varchar(100));
create index note_body on note (body);
create table parent (id integer not null, constraint pk_parent primary key (id));
create table child (id integer not null, parent_id integer,
    constraint fk_child_parent foreign key (parent_id) references parent (id));
)sql");

const QString kSchemaWithoutUserIndexes = QStringLiteral(R"sql(
create table journal (stamp timestamp, line varchar(200));
)sql");

bool isServerIndex(const std::string& name)
{
    return name.rfind("RDB$", 0) == 0;
}

IndexStates serverIndexes(const IndexStates& states)
{
    IndexStates own;
    for (const auto& [name, state] : states)
        if (isServerIndex(name))
            own.emplace(name, state);
    return own;
}

IndexStates userIndexes(const IndexStates& states)
{
    IndexStates user;
    for (const auto& [name, state] : states)
        if (!isServerIndex(name))
            user.emplace(name, state);
    return user;
}

IndexStates allIn(const std::set<std::string>& names, const std::string& state)
{
    IndexStates states;
    for (const std::string& name : names)
        states.emplace(name, state);
    return states;
}

class IndexSwitchServerTest : public ::testing::Test {
protected:
    std::unique_ptr<FixtureDatabase> makeDatabase(const QString& schema)
    {
        // A parameterised test's name holds a "/".
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name =
            QString::fromLatin1(test->name()).replace(QLatin1Char('/'), QLatin1Char('-'));
        return std::make_unique<FixtureDatabase>(server, QStringLiteral("indexes-") + name, schema);
    }

    // One click on the button with these answers; what the user saw.
    RecordedSteps runSwitch(const FixtureDatabase& database, std::deque<bool> answers)
    {
        RecordedSteps journal;
        ScriptedIndexView view(journal, std::move(answers));
        IndexSwitch(connection, view).run(fieldsFor(database.path()));
        EXPECT_FALSE(connection.connected());
        return journal;
    }

    // The window's fields, filled in for the test server.
    Connection fieldsFor(const QString& databaseFile) const
    {
        return {server.server(), databaseFile, server.user(), server.password()};
    }

    const TestServer server;
    fb::ClientSqlConnection connection{"gds32.dll"};
};

struct Clicks {
    const char* name;
    std::vector<std::deque<bool>> before; // the answers of the clicks that come first
    std::deque<bool> answers;
    RecordedSteps steps;
    std::string userIndexState; // RDB$INDEX_INACTIVE of each user index afterwards
};

void PrintTo(const Clicks& c, std::ostream* out)
{
    *out << c.name;
}

class IndexSwitchClicksTest : public IndexSwitchServerTest,
                              public ::testing::WithParamInterface<Clicks> {};

// The user's indexes end as the answers say, the server's own as they were.
TEST_P(IndexSwitchClicksTest, LeaveTheUserIndexesAsTheAnswersSay)
{
    const Clicks& c = GetParam();
    const auto database = makeDatabase(kPlainSchema);
    const auto before = database->indexStates();
    // Active, as a new index is: RDB$INDEX_INACTIVE is NULL in Firebird 3 and 0 in Firebird 4.
    ASSERT_EQ(
        userIndexes(before), allIn(kPlainUserIndexes, server.majorVersion() == 3 ? "NULL" : "0"));
    for (const std::deque<bool>& answers : c.before)
        runSwitch(*database, answers);

    EXPECT_EQ(runSwitch(*database, c.answers), c.steps);

    const auto after = database->indexStates();
    EXPECT_EQ(userIndexes(after), allIn(kPlainUserIndexes, c.userIndexState));
    EXPECT_EQ(serverIndexes(after), serverIndexes(before));
}

const Clicks kClicks[] = {
    {"OkThenCancelLeavesEveryListedIndexInactive", {}, {true, false},
        {kAskOff, kSwitchedOff, kAskOn}, "1"},
    {"CancelThenOkActivatesThemAgain", {{true, false}}, {false, true},
        {kAskOff, kAskOn, kSwitchedOn}, "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IndexSwitchClicksTest, ::testing::ValuesIn(kClicks),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(IndexSwitchServerTest, RefusedStatementRollsTheWholeStepBack)
{
    const auto database = makeDatabase(kConstrainedSchema);
    const auto before = database->indexStates();
    ASSERT_EQ(userIndexes(before).size(), 3u);

    EXPECT_EQ(runSwitch(*database, {true, false}), (RecordedSteps{kAskOff, kQueryFailed, kAskOn}));

    EXPECT_EQ(database->indexStates(), before);
}

TEST_F(IndexSwitchServerTest, DatabaseWithoutUserIndexesGivesTheSuccessTexts)
{
    const auto database = makeDatabase(kSchemaWithoutUserIndexes);
    const auto before = database->indexStates();
    ASSERT_TRUE(userIndexes(before).empty());

    EXPECT_EQ(runSwitch(*database, {true, true}),
        (RecordedSteps{kAskOff, kSwitchedOff, kAskOn, kSwitchedOn}));

    EXPECT_EQ(database->indexStates(), before);
}

TEST_F(IndexSwitchServerTest, RefusedConnectEscapesWithTheLibraryTextBeforeAnyQuestion)
{
    const auto database = makeDatabase(kSchemaWithoutUserIndexes);
    struct Case {
        const char* what;
        std::function<void(Connection&)> spoil;
        std::string library;
        std::string textPart;
    };
    const Case cases[] = {
        {"wrong password", [](Connection& v) { v.password += "x"; }, "gds32.dll",
            "Your user name and password are not defined"},
        {"missing database", [](Connection& v) { v.database += ".missing"; }, "gds32.dll",
            "I/O error during \"open\" operation"},
        // Port 1 on this machine: nothing listens there.
        {"unreachable server", [](Connection& v) { v.server = "localhost/1"; }, "gds32.dll",
            "Unable to complete network request to host \"localhost\""},
        {"missing client library", [](Connection&) {}, "/nonexistent/gds32.so",
            "Can't load library /nonexistent/gds32.so "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fb::ClientSqlConnection refusing(c.library);
        RecordedSteps journal;
        ScriptedIndexView view(journal, {true, true});
        Connection fields = fieldsFor(database->path());
        c.spoil(fields);
        try {
            IndexSwitch(refusing, view).run(fields);
            ADD_FAILURE() << "the connect was not refused";
        } catch (const fb::Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.textPart), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(journal.empty());
        EXPECT_FALSE(refusing.connected());
    }
}

} // namespace
