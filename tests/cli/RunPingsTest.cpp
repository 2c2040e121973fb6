// The pings of a run against a small HTTP server on 127.0.0.1 that records what it is sent.
#include "cli/RunPings.h"

#include "RecordingServer.h"

#include "support/CapturedOutput.h"
#include "support/ClosedPort.h"
#include "support/JournalLines.h"
#include "support/QtPrinters.h"

#include "common/ActivityJournal.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The quote inside shows that the password is found in a line as it stands, with no escaping on
// the way.
const QString kPassword = QStringLiteral("quill\"pond");
const QStringList kLines{
    QStringLiteral("2026-12-30 22:00:01 ==================== Backup begins ===================="),
    QStringLiteral("login with quill\"pond refused?"), QStringLiteral(" ошибка бакапа!!!")};
// kLines as a service must see them: joined by line feeds with none at the end, Cyrillic as UTF-8,
// and eight asterisks for the ten characters of the password, so not even its length shows.
const QByteArray kFilteredBody =
    "2026-12-30 22:00:01 ==================== Backup begins ====================\n"
    "login with ******** refused?\n"
    " ошибка бакапа!!!";

// Every test gets a journal of its own in a fresh folder, so an empty journal means that this
// test's pings wrote nothing.
class RunPingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QStringList journal() const
    {
        QStringList texts;
        for (const JournalLine& line : journalLinesOf(journal_.path()))
            texts << line.text;
        return texts;
    }

    QTemporaryDir folder;
    // Built from folder's path, so it has to stay declared after folder.
    ActivityJournal journal_{folder.filePath(QStringLiteral("activity.log"))};
};

TEST_F(RunPingsTest, StartThenSuccessAndStartThenFailure)
{
    // The server shares this thread, so it can answer only because the ping calls let events
    // through while they wait.
    RecordingServer server;
    CapturedOutput output;
    {
        RunPings pings(QUrl(server.url(QStringLiteral("/ping/5f1c"))), kPassword, journal_);
        EXPECT_TRUE(pings.started());
        EXPECT_TRUE(pings.succeeded(kLines));
    }
    {
        // The slash at the end of this address must not double: the paths below are the same as
        // for the address without it.
        RunPings pings(QUrl(server.url(QStringLiteral("/ping/5f1c/"))), kPassword, journal_);
        EXPECT_TRUE(pings.started(kLines.mid(0, 1)));
        EXPECT_TRUE(pings.failed(kLines));
    }
    // A ping that gets through is silent, both in the captured output and in the journal.
    EXPECT_EQ(output.finish(), QByteArray());
    EXPECT_EQ(journal(), QStringList());

    ASSERT_EQ(server.requests.size(), 4);
    const QStringList paths{
        "/ping/5f1c/start", "/ping/5f1c", "/ping/5f1c/start", "/ping/5f1c/fail"};
    // started() without lines sends an empty body; with lines it sends them as the end of a run
    // does.
    const QList<QByteArray> bodies{"", kFilteredBody, kLines[0].toUtf8(), kFilteredBody};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(server.requests[i].method, QStringLiteral("POST"));
        EXPECT_EQ(server.requests[i].path, paths[i]);
        EXPECT_EQ(server.requests[i].body, bodies[i]);
        EXPECT_EQ(server.requests[i].contentType, QStringLiteral("text/plain; charset=utf-8"));
        EXPECT_FALSE(server.requests[i].body.contains(kPassword.toUtf8()));
    }
}

TEST_F(RunPingsTest, TheBodyHoldsTheLastLinesOnly)
{
    RecordingServer server;
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("line %1").arg(i);
    RunPings pings(QUrl(server.url(QStringLiteral("/x"))), kPassword, journal_);
    EXPECT_TRUE(pings.succeeded(lines));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].body, lines.mid(10).join(u'\n').toUtf8());

    // Each of these letters takes two bytes in UTF-8, so the text is 40000 bytes long and has to
    // be cut to kBodyBytes.
    const QString huge(20000, u'ж');
    EXPECT_TRUE(pings.succeeded({huge}));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].body.size(), RunPings::kBodyBytes);
    // Decoding gives whole letters only, half as many as there are bytes: the cut leaves no broken
    // character at either end.
    EXPECT_EQ(QString::fromUtf8(server.requests[1].body), QString(RunPings::kBodyBytes / 2, u'ж'));
}

// One row of the table: what the server answers, and what the ping must make of it.
struct FailureCase {
    // Becomes part of the test's name, so letters, digits and underscores only.
    const char* name;
    QList<int> statuses;
    bool delivered;
    int requests;
    QString reason; // in the stderr line, when the ping did not get through
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// The server repeats its last status, so {500} fails all three tries, while {503, 500, 200} gets
// through on the last one allowed. A 404 ends it after one try.
const FailureCase kFailureCases[] = {
    {"ServerErrorsAreTriedAgain", {503, 500, 200}, true, 3, {}},
    {"AtMostTwoRetries", {500}, false, 3, "(3 tries): the service answered 500 Whatever"},
    {"ARefusalIsNotTriedAgain", {404}, false, 1, "(1 try): the service answered 404 Whatever"},
};

class PingFailureTest : public RunPingsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PingFailureTest, TellsOnceAndNeverStopsTheRun)
{
    const FailureCase& c = GetParam();
    RecordingServer server(c.statuses);
    CapturedOutput output;
    RunPings pings(QUrl(server.url(QStringLiteral("/x"))), kPassword, journal_, 2000);
    EXPECT_EQ(pings.failed(kLines), c.delivered);
    const QString told = QString::fromUtf8(output.finish());
    EXPECT_EQ(server.requests.size(), c.requests);
    // Tries that failed before one got through are not told of.
    if (c.delivered) {
        EXPECT_EQ(told, QString());
        EXPECT_EQ(journal(), QStringList());
        return;
    }
    const QString line =
        QStringLiteral("ping %1 did not get through ").arg(server.url(QStringLiteral("/x/fail")))
        + c.reason;
    // The same line goes to both places, but only the output has the program's name before it.
    EXPECT_EQ(told, QStringLiteral("dbbackup: ") + line + u'\n');
    EXPECT_EQ(journal(), QStringList{line});
}

INSTANTIATE_TEST_SUITE_P(Table, PingFailureTest, ::testing::ValuesIn(kFailureCases),
    [](const auto& row) { return std::string(row.param.name); });

// A service that takes the connection and never answers holds the run for the bound of each
// try, not for the 10 s of a real run's, nor for ever.
TEST_F(RunPingsTest, AServiceThatNeverAnswersHoldsTheRunNoLongerThanTheBound)
{
    // The empty list is passed on purpose, since the default would answer 200. Braces are needed:
    // with parentheses this would declare a function.
    RecordingServer silent{QList<int>()};
    CapturedOutput output;
    RunPings pings(QUrl(silent.url(QStringLiteral("/x"))), kPassword, journal_, 300);
    QElapsedTimer held;
    held.start();
    EXPECT_FALSE(pings.started(kLines));
    // Three tries of 0.3 s and two pauses; well below a single try of the default bound.
    EXPECT_LT(held.elapsed(), RunPings::kTimeoutMs / 2);
    // The server stores a request before it decides on an answer, so tries that ran out of time
    // are counted too.
    EXPECT_EQ(silent.requests.size(), 3);
    const QString line =
        QStringLiteral("ping %1 did not get through (3 tries): no answer within 0.3 s")
            .arg(silent.url("/x/start"));
    EXPECT_EQ(QString::fromUtf8(output.finish()), QStringLiteral("dbbackup: ") + line + u'\n');
    EXPECT_EQ(journal(), QStringList{line});
}

// What the system says of the refused connection is Qt's text; the line is the program's.
TEST_F(RunPingsTest, AClosedPortIsOneLine)
{
    // Nothing listens there, so each try fails at the connection, and that is tried again like a
    // server error.
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
    CapturedOutput output;
    RunPings pings{QUrl(url), kPassword, journal_, 2000};
    EXPECT_FALSE(pings.succeeded(kLines));
    const QString told = QString::fromUtf8(output.finish());
    const QString start = QStringLiteral("ping %1 did not get through (3 tries): ").arg(url);
    EXPECT_TRUE(told.startsWith(QStringLiteral("dbbackup: ") + start)) << told.toStdString();
    // One line feed in all: three failed tries give a single message, and the system's text does
    // not break it.
    EXPECT_EQ(told.count(u'\n'), 1) << told.toStdString();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith(start));
}

} // namespace
