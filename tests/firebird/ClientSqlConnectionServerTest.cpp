/*
 * Runs fb::ClientSqlConnection against the live test server, with a fresh database for each test.
 * SetUp creates table T with an ascending and a descending index; the tests then list or
 * deactivate these indexes inside explicit transactions and end them by commit, rollback,
 * disconnect or destruction. What lasted is read back through inactiveFlags(), which uses the
 * fixture's query() and not the connection under test, so uncommitted work does not show in it.
 * Refused calls are checked by the text of the fb::Error they throw.
 */
#include "ExpectError.h"
#include "ServerFixture.h"

#include "firebird/ClientSqlConnection.h"
#include "firebird/ParameterBlocks.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// In dialect 1 the double quotes enclose a string, so the WHERE clause leaves out the indexes
// whose names start with RDB$; in dialect 3 they enclose an identifier. A row is one complete
// statement that can be passed to execute() as it stands, with the name's padding blanks before
// INACTIVE.
const char kDeactivationListing[] =
    "SELECT 'alter index '|| RDB$INDEX_NAME ||' INACTIVE;' FROM RDB$INDICES "
    "WHERE NOT (RDB$INDEX_NAME STARTING WITH \"RDB$\");";

// An index name as RDB$INDICES holds it: padded with blanks to the width of the column,
// CHAR(31) in Firebird 3, CHAR(63) in Firebird 4.
std::string storedName(const std::string& name, int width)
{
    // The width must not be below the name's length, because the subtraction is unsigned and would
    // wrap to a huge count. T_NAME with width 31 gets 31 - 6 = 25 blanks.
    return name + std::string(width - name.size(), ' ');
}

class ClientSqlConnectionServerTest : public ServerFixture {
protected:
    void SetUp() override
    {
        // The base class goes first: it points the client library at the test server before
        // anything here attaches.
        ServerFixture::SetUp();
        base = path("BASE.GDB");
        createDatabase(base,
            "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20));\n"
            "CREATE INDEX T_NAME ON T (NAME);\n"
            "CREATE DESCENDING INDEX T_ID_DESC ON T (ID);\n"
            "INSERT INTO T VALUES (1, 'one');\n");
    }

    // The default is dialect 1 because kDeactivationListing depends on it.
    void connect(fb::ClientSqlConnection& connection, int dialect = 1)
    {
        connection.connect(remote(base), lines(secret), dialect);
    }

    std::vector<std::string> lines(const std::string& password) const
    {
        return {"user_name=" + login, "password=" + password, "lc_ctype=WIN1251"};
    }

    static std::string snapshotTpb()
    {
        // With nowait a lock conflict fails at once instead of hanging the test; concurrency gives
        // the transaction a stable snapshot.
        return fb::blocks::transactionBlock({"write", "nowait", "concurrency"});
    }

    // "T_ID_DESC=1 T_NAME=0" as another connection sees it.
    std::string inactiveFlags()
    {
        // COALESCE turns a null flag into 0, and ORDER BY fixes the row order. query() strips
        // blanks and line ends, so two rows arrive run together, as T_ID_DESC=1T_NAME=0.
        return query(base,
            "SELECT TRIM(RDB$INDEX_NAME) || '=' || COALESCE(RDB$INDEX_INACTIVE, 0) "
            "FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'T' ORDER BY 1;");
    }

    // The width of RDB$INDICES.RDB$INDEX_NAME in characters, as the server's own catalogue has it.
    int indexNameWidth()
    {
        return std::stoi(query(base,
            "SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
            "WHERE R.RDB$RELATION_NAME = 'RDB$INDICES' "
            "AND R.RDB$FIELD_NAME = 'RDB$INDEX_NAME';"));
    }

    // The listing has no ORDER BY, so its rows are put in a fixed order before they are compared.
    static std::vector<std::string> sorted(std::vector<std::string> texts)
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    std::string base;
};

TEST_F(ClientSqlConnectionServerTest, ListsUserIndexesInDialect1WithTheirPadding)
{
    fb::ClientSqlConnection connection("gds32.dll");
    connect(connection);
    ASSERT_TRUE(connection.connected());
    connection.startTransaction(snapshotTpb());
    EXPECT_TRUE(connection.transactionActive());

    const int width = indexNameWidth();
    EXPECT_TRUE(width == 31 || width == 63) << width;
    EXPECT_EQ(sorted(connection.selectTexts(kDeactivationListing)),
        (std::vector<std::string>{"alter index " + storedName("T_ID_DESC", width) + " INACTIVE;",
            "alter index " + storedName("T_NAME", width) + " INACTIVE;"}));
    connection.commit();
    EXPECT_FALSE(connection.transactionActive());
}

TEST_F(ClientSqlConnectionServerTest, TheDialectReachesTheServer)
{
    // In dialect 3 the double-quoted RDB$ names a column, which does not exist.
    fb::ClientSqlConnection connection("gds32.dll");
    connect(connection, 3);
    connection.startTransaction(snapshotTpb());
    expectError([&] { connection.selectTexts(kDeactivationListing); }, "Column unknown");
}

TEST_F(ClientSqlConnectionServerTest, ExecutedStatementsLastOnlyWhenCommitted)
{
    fb::ClientSqlConnection connection("gds32.dll");
    connect(connection);

    connection.startTransaction(snapshotTpb());
    // selectTexts() returns the whole list before the loop starts, so the index changes do not run
    // while the listing is still being read.
    for (const std::string& statement : connection.selectTexts(kDeactivationListing))
        connection.execute(statement);
    connection.rollback();
    EXPECT_FALSE(connection.transactionActive());
    EXPECT_EQ(inactiveFlags(), "T_ID_DESC=0T_NAME=0");

    connection.startTransaction(snapshotTpb());
    for (const std::string& statement : connection.selectTexts(kDeactivationListing))
        connection.execute(statement);
    connection.commit();
    EXPECT_EQ(inactiveFlags(), "T_ID_DESC=1T_NAME=1");
}

TEST_F(ClientSqlConnectionServerTest, RefusedStatementsCarryTheServersText)
{
    fb::ClientSqlConnection connection("gds32.dll");
    connect(connection);
    connection.startTransaction(snapshotTpb());
    // Adds an index PK_T that backs a constraint, which the server refuses to deactivate. The
    // commit makes it visible to the snapshot started next.
    connection.execute("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)");
    connection.commit();

    connection.startTransaction(snapshotTpb());
    connection.execute("alter index T_NAME INACTIVE;");
    // The library's messages, one per line.
    expectError([&] { connection.execute("alter index PK_T INACTIVE;"); },
        "unsuccessful metadata update\nALTER INDEX PK_T failed\n");
    expectError([&] { connection.execute("alter index PK_T INACTIVE;"); },
        "Cannot deactivate index used by a PRIMARY/UNIQUE constraint");
    expectError([&] { connection.selectTexts("SELECT NAME FROM NO_SUCH_TABLE"); }, "Table unknown");
    // ID is an integer column, so the statement itself is valid and the refusal comes from its
    // result not being text.
    expectError([&] { connection.selectTexts("SELECT ID FROM T"); },
        "The statement must return one text column");
    // A refusal ends neither the transaction nor the connection.
    EXPECT_TRUE(connection.transactionActive());
    EXPECT_EQ(connection.selectTexts("SELECT NAME FROM T"), std::vector<std::string>{"one"});
    connection.rollback();
    // The accepted change of T_NAME goes with the rollback, so all three indexes are still active.
    EXPECT_EQ(inactiveFlags(), "PK_T=0T_ID_DESC=0T_NAME=0");
}

TEST_F(ClientSqlConnectionServerTest, ConnectsAgainAfterDisconnect)
{
    fb::ClientSqlConnection connection("gds32.dll");
    connect(connection);
    expectError([&] { connect(connection); }, "Cannot perform operation -- database is connected");
    connection.startTransaction(snapshotTpb());
    expectError([&] { connection.startTransaction(snapshotTpb()); },
        "Cannot perform operation -- transaction is active");
    connection.execute("alter index T_NAME INACTIVE;");

    // The open transaction is rolled back, not committed, by the disconnect.
    connection.disconnect();
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(connection.transactionActive());
    EXPECT_EQ(inactiveFlags(), "T_ID_DESC=0T_NAME=0");

    connect(connection);
    EXPECT_TRUE(connection.connected());
    connection.startTransaction(snapshotTpb());
    EXPECT_EQ(connection.selectTexts("SELECT NAME FROM T"), std::vector<std::string>{"one"});
}

TEST_F(ClientSqlConnectionServerTest, DestroyingAConnectionEndsItsTransaction)
{
    {
        fb::ClientSqlConnection abandoned("gds32.dll");
        connect(abandoned);
        abandoned.startTransaction(snapshotTpb());
        abandoned.execute("alter index T_NAME INACTIVE;");
    }
    // An uncommitted change of the index would still hold it, and this transaction does not wait.
    fb::ClientSqlConnection connection("gds32.dll");
    connect(connection);
    connection.startTransaction(snapshotTpb());
    connection.execute("alter index T_NAME INACTIVE;");
    connection.commit();
    EXPECT_EQ(inactiveFlags(), "T_ID_DESC=0T_NAME=1");
}

TEST_F(ClientSqlConnectionServerTest, CredentialsLoseTheirTrailingBlanksOnly)
{
    // Blanks are cut at the ends of the whole line. One right after the password's = lies inside
    // the line, so it reaches the server as part of the password and the login fails.
    struct {
        const char* name;
        std::vector<std::string> lines;
        bool accepted;
    } cases[] = {
        {"trailing blanks of the password", lines(secret + "  "), true},
        {"trailing blanks of the login",
            {"user_name=" + login + " \t", "password=" + secret, "lc_ctype=WIN1251"}, true},
        {"leading blank of the password", lines(" " + secret), false},
        {"wrong password", lines(secret + "x"), false},
    };
    for (const auto& c : cases) {
        fb::ClientSqlConnection connection("gds32.dll");
        if (c.accepted) {
            EXPECT_NO_THROW(connection.connect(remote(base), c.lines, 1)) << c.name;
            EXPECT_TRUE(connection.connected()) << c.name;
        } else {
            expectError([&] { connection.connect(remote(base), c.lines, 1); },
                "Your user name and password are not defined");
            EXPECT_FALSE(connection.connected()) << c.name;
        }
    }
}

// The server deletes the file itself, as the user it runs as; while another attachment holds
// the database it refuses, and both the file and the connection stay.
TEST_F(ClientSqlConnectionServerTest, DropDeletesTheDatabaseOnlyWhenNoOtherAttachmentHoldsIt)
{
    fb::ClientSqlConnection holder("gds32.dll");
    connect(holder);
    fb::ClientSqlConnection dropper("gds32.dll");
    connect(dropper);
    // holder is attached without a transaction, and that alone is enough to block the drop.
    expectError([&] { dropper.dropDatabase(); }, "in use");
    EXPECT_TRUE(dropper.connected());
    // The file is looked up from the test process, so the server's folder must be visible here
    // under the same path.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(base)));

    holder.startTransaction(snapshotTpb());
    // holder's own open transaction makes dropDatabase() refuse; the disconnect below ends it
    // along with the attachment, which clears the way for dropper.
    expectRefusal(
        [&] { holder.dropDatabase(); }, "Cannot perform operation -- transaction is active");
    holder.disconnect();
    dropper.dropDatabase();
    EXPECT_FALSE(dropper.connected());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base)));
    expectRefusal(
        [&] { dropper.dropDatabase(); }, "Cannot perform operation -- database is not connected");
}

} // namespace
