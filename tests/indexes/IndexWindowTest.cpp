/*
 * Clicks the index button in the real window against a real database, with the dialogs answered
 * from a script. The fixture puts a connection that notes the busy cursor in place of the window's
 * default one, then fills in the connection fields. After the click, the tests compare the boxes
 * shown, the index states read back from the server, the cursor notes and the window's log.
 */
#include "FixtureDatabase.h"

#include "support/ExpectedTexts.h"
#include "support/WindowUnderTest.h"

#include "firebird/ClientSqlConnection.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Kind = ScriptedDialogs::Kind;

// The window's real connection, noting at each call to the server whether the busy cursor is up.
class CursorWatchingConnection : public fb::SqlConnection {
public:
    // The notes live with the caller, because the connection itself is handed over to the window's
    // components. The vector must outlive the connection.
    explicit CursorWatchingConnection(std::vector<bool>& busyAtServerCalls)
        : m_busy(busyAtServerCalls)
    {
    }

    void connect(
        const std::string& database, const std::vector<std::string>& lines, int dialect) override
    {
        // Noted ahead of the real call, so a connect that throws still leaves its entry. The same
        // order holds in commit, selectTexts and execute; the remaining calls pass straight
        // through without a note.
        m_busy.push_back(busyCursorShown());
        m_real.connect(database, lines, dialect);
    }
    bool connected() const override { return m_real.connected(); }
    void disconnect() override { m_real.disconnect(); }
    bool transactionActive() const override { return m_real.transactionActive(); }
    void startTransaction(const std::string& tpb) override { m_real.startTransaction(tpb); }
    void commit() override
    {
        m_busy.push_back(busyCursorShown());
        m_real.commit();
    }
    void rollback() override { m_real.rollback(); }
    std::vector<std::string> selectTexts(const std::string& sql) override
    {
        m_busy.push_back(busyCursorShown());
        return m_real.selectTexts(sql);
    }
    void execute(const std::string& sql) override
    {
        m_busy.push_back(busyCursorShown());
        m_real.execute(sql);
    }

private:
    fb::ClientSqlConnection m_real{"gds32.dll"};
    std::vector<bool>& m_busy;
};

class IndexWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running, so the window
        // never gets a settings path in a directory that does not exist.
        ASSERT_TRUE(programDir.isValid());
        database = std::make_unique<FixtureDatabase>(server, QStringLiteral("indexes-window"),
            QStringLiteral("create table item (id integer not null, title varchar(60));\n"
                           "create index item_title on item (title);\n"
                           "create descending index item_id on item (id);\n"));

        TF_Backup::Components components = TF_Backup::defaultComponents();
        // Replaced before the components are moved into the harness, so the window works with this
        // connection from the start.
        components.database = std::make_unique<CursorWatchingConnection>(busyAtServerCalls);
        harness = std::make_unique<WindowUnderTest>(
            programDir.filePath(QStringLiteral("setings.ini")), std::move(components));
        window = harness->form.get();
        harness->fillConnection(
            server.server(), database->path(), server.user(), server.password());
        harness->clear();
    }

    // Cuts the recorded boxes down to kind and text, so that a whole sequence can be compared in
    // one step and in order.
    std::vector<std::pair<Kind, QString>> shown() const
    {
        std::vector<std::pair<Kind, QString>> boxes;
        for (const auto& box : harness->dialogs.shown)
            boxes.emplace_back(box.kind, box.text);
        return boxes;
    }

    // Members are destroyed in reverse order: the harness goes first, then the cursor notes, and
    // only then is the database dropped. An open attachment would stand in the way of that drop.
    const TestServer server;
    QTemporaryDir programDir;
    std::unique_ptr<FixtureDatabase> database;
    std::vector<bool> busyAtServerCalls;
    std::unique_ptr<WindowUnderTest> harness;
    TF_Backup* window = nullptr;
};

TEST_F(IndexWindowTest, OkToBothQuestionsSwitchesTheIndexesOffAndOn)
{
    harness->dialogs.confirmAnswers = {true, true};

    // The click is delivered synchronously, so the checks below need no waiting.
    QTest::mouseClick(indexSwitchButton(*window), Qt::LeftButton);

    const std::vector<std::pair<Kind, QString>> expected = {
        {Kind::Confirm, kAskIndexesOff},
        {Kind::Message, kIndexesOff},
        {Kind::Confirm, kAskIndexesOn},
        {Kind::Message, kIndexesOn},
    };
    EXPECT_EQ(shown(), expected);
    // Only the questions are checked for OK as the default button.
    for (const auto& box : harness->dialogs.shown)
        if (box.kind == Kind::Confirm) {
            EXPECT_TRUE(box.okDefault);
        }
    // An OFF/ON cycle leaves 0 where a new index reads NULL.
    const auto states = database->indexStates();
    // Unquoted names are stored in upper case, so item_title is looked up as ITEM_TITLE. A missing
    // index makes at() throw, which fails the test.
    EXPECT_EQ(states.at("ITEM_TITLE"), "0");
    EXPECT_EQ(states.at("ITEM_ID"), "0");
    EXPECT_FALSE(harness->database().connected());
    // Without this check the next comparison would also pass with no notes at all, as two empty
    // vectors are equal.
    EXPECT_FALSE(busyAtServerCalls.empty());
    EXPECT_EQ(busyAtServerCalls, std::vector<bool>(busyAtServerCalls.size(), false));
    EXPECT_TRUE(window->logText().isEmpty());
}

TEST_F(IndexWindowTest, UnreachableServerShowsTheLibraryTextAndAsksNothing)
{
    serverEdit(*window)->setText(QStringLiteral("localhost/1")); // nothing listens there
    // Answers are supplied although no question is expected: one that did come would add a box and
    // break the count below.
    harness->dialogs.confirmAnswers = {true, true};

    QTest::mouseClick(indexSwitchButton(*window), Qt::LeftButton);

    // Must be fatal, because front() on an empty list is undefined.
    ASSERT_EQ(harness->dialogs.shown.size(), 1u);
    EXPECT_EQ(harness->dialogs.shown.front().kind, Kind::Error);
    EXPECT_TRUE(harness->dialogs.shown.front().text.contains(
        QStringLiteral("Unable to complete network request to host \"localhost\"")))
        << harness->dialogs.shown.front().text.toStdString();
    EXPECT_FALSE(harness->database().connected());
    EXPECT_TRUE(window->logText().isEmpty());
}

} // namespace
