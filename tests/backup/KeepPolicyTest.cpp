/*
 * Runs decideKeeping over one fixed table of backups under a row of policies and compares each
 * decision, with its reasons, to the expected text. The fixture turns the table into the policy's
 * input, oldest first and in UTC, while the test walks the same table newest first to build the
 * expected lines, so the policy has to sort and to convert to Berlin time itself. Decisions are
 * flattened to strings first, so one comparison covers their order, the verdicts and the order of
 * the reasons. The last test gives two backups of one instant in both orders and expects the same
 * result.
 */
#include "backup/KeepPolicy.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One database's backups as Berlin's clocks showed their times: several a day, the ends of a
// month and of a year (2026 has 53 ISO weeks, the last of them running into 2027), and the days
// the clocks change. The comments give the times in UTC where they fall on another day, which
// a day taken in UTC, or at one fixed offset, would get wrong.
struct Made {
    const char* file;
    QDate date;
    QTime time;
    // True for 28 December and 31 October only. The newer of the two has to survive under every
    // policy; the older one needs a rule that picks it and goes under "last 3".
    bool verifyPassed;
};

// Newest first, because the expected lines are built in this order and the decisions have to come
// back in it. A new row can shift the cases below: with a backup on 30 December, "daily 4" would
// reach back to that day only, and the 28th would stay just as the newest verified.
const Made kBackups[] = {
    {"B_2027-01-02_09-00.gbk", QDate(2027, 1, 2), QTime(9, 0), false},
    {"B_2027-01-01_21-00.gbk", QDate(2027, 1, 1), QTime(21, 0), false},
    {"B_2027-01-01_08-00.gbk", QDate(2027, 1, 1), QTime(8, 0), false},
    {"B_2026-12-31_23-30.gbk", QDate(2026, 12, 31), QTime(23, 30), false}, // 22:30 UTC
    {"B_2026-12-31_10-00.gbk", QDate(2026, 12, 31), QTime(10, 0), false},
    {"B_2026-12-28_12-00.gbk", QDate(2026, 12, 28), QTime(12, 0), true},
    {"B_2026-12-27_12-00.gbk", QDate(2026, 12, 27), QTime(12, 0), false},
    {"B_2026-11-30_18-00.gbk", QDate(2026, 11, 30), QTime(18, 0), false},
    {"B_2026-11-01_00-30.gbk", QDate(2026, 11, 1), QTime(0, 30), false}, // 31 October 23:30 UTC
    {"B_2026-10-31_12-00.gbk", QDate(2026, 10, 31), QTime(12, 0), true},
    {"B_2026-10-25_23-50.gbk", QDate(2026, 10, 25), QTime(23, 50),
        false}, // after the clocks went back
    {"B_2026-10-25_00-10.gbk", QDate(2026, 10, 25), QTime(0, 10), false}, // 24 October 22:10 UTC
    {"B_2026-10-24_23-50.gbk", QDate(2026, 10, 24), QTime(23, 50), false},
    {"B_2026-03-30_00-30.gbk", QDate(2026, 3, 30), QTime(0, 30), false}, // 29 March 22:30 UTC
    {"B_2026-03-29_23-30.gbk", QDate(2026, 3, 29), QTime(23, 30),
        false}, // after the clocks went forward
    {"B_2026-03-29_01-30.gbk", QDate(2026, 3, 29), QTime(1, 30), false}, // before
    {"B_2026-03-28_23-30.gbk", QDate(2026, 3, 28), QTime(23, 30), false},
};

using Kept = std::map<std::string, std::string>; // file, its reasons joined by ", "

// One call of decideKeeping and its outcome. The numbers in the policy stand for last, daily,
// weekly and monthly, in this order, and a zero switches that rule off.
struct PolicyCase {
    const char* name;
    KeepPolicy policy;
    // Empty when pruning runs without a new backup; then no file is given the reason "just made".
    const char* justMade;
    // The reasons are compared as one text, so they must stand in the policy's order: "just made"
    // or "newest verified" first, then last, daily, weekly, monthly.
    Kept kept; // every other file is removed
};

// A period counts only if it has a backup, and its newest one stands for it: "daily 4" takes 2
// January, 1 January, 31 December and 28 December, as the 29th and 30th have none. Local time
// decides the months: the backup of 1 November 00:30 belongs to November, where 30 November is
// newer, but in UTC it would be October's newest and push out 31 October 12:00. A limit of 100
// exceeds the table's 13 days, so it shows every period. With four zeros nothing is removed.
const PolicyCase kCases[] = {
    {"last 3", {3, 0, 0, 0}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, last 1"}, {"B_2027-01-01_21-00.gbk", "last 2"},
            {"B_2027-01-01_08-00.gbk", "last 3"}, {"B_2026-12-28_12-00.gbk", "newest verified"}}},
    {"daily 4", {0, 4, 0, 0}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, daily 2027-01-02"},
            {"B_2027-01-01_21-00.gbk", "daily 2027-01-01"},
            {"B_2026-12-31_23-30.gbk", "daily 2026-12-31"},
            {"B_2026-12-28_12-00.gbk", "newest verified, daily 2026-12-28"}}},
    {"daily, every day", {0, 100, 0, 0}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, daily 2027-01-02"},
            {"B_2027-01-01_21-00.gbk", "daily 2027-01-01"},
            {"B_2026-12-31_23-30.gbk", "daily 2026-12-31"},
            {"B_2026-12-28_12-00.gbk", "newest verified, daily 2026-12-28"},
            {"B_2026-12-27_12-00.gbk", "daily 2026-12-27"},
            {"B_2026-11-30_18-00.gbk", "daily 2026-11-30"},
            {"B_2026-11-01_00-30.gbk", "daily 2026-11-01"},
            {"B_2026-10-31_12-00.gbk", "daily 2026-10-31"},
            {"B_2026-10-25_23-50.gbk", "daily 2026-10-25"},
            {"B_2026-10-24_23-50.gbk", "daily 2026-10-24"},
            {"B_2026-03-30_00-30.gbk", "daily 2026-03-30"},
            {"B_2026-03-29_23-30.gbk", "daily 2026-03-29"},
            {"B_2026-03-28_23-30.gbk", "daily 2026-03-28"}}},
    {"weekly 3: the week of the new year is the old year's 53rd", {0, 0, 3, 0},
        "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, weekly 2026-W53"},
            {"B_2026-12-28_12-00.gbk", "newest verified"},
            {"B_2026-12-27_12-00.gbk", "weekly 2026-W52"},
            {"B_2026-11-30_18-00.gbk", "weekly 2026-W49"}}},
    {"weekly, every week", {0, 0, 100, 0}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, weekly 2026-W53"},
            {"B_2026-12-28_12-00.gbk", "newest verified"},
            {"B_2026-12-27_12-00.gbk", "weekly 2026-W52"},
            {"B_2026-11-30_18-00.gbk", "weekly 2026-W49"},
            {"B_2026-11-01_00-30.gbk", "weekly 2026-W44"},
            {"B_2026-10-25_23-50.gbk", "weekly 2026-W43"},
            {"B_2026-03-30_00-30.gbk", "weekly 2026-W14"},
            {"B_2026-03-29_23-30.gbk", "weekly 2026-W13"}}},
    {"monthly 3", {0, 0, 0, 3}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, monthly 2027-01"},
            {"B_2026-12-31_23-30.gbk", "monthly 2026-12"},
            {"B_2026-12-28_12-00.gbk", "newest verified"},
            {"B_2026-11-30_18-00.gbk", "monthly 2026-11"}}},
    {"monthly, every month", {0, 0, 0, 100}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "just made, monthly 2027-01"},
            {"B_2026-12-31_23-30.gbk", "monthly 2026-12"},
            {"B_2026-12-28_12-00.gbk", "newest verified"},
            {"B_2026-11-30_18-00.gbk", "monthly 2026-11"},
            {"B_2026-10-31_12-00.gbk", "monthly 2026-10"},
            {"B_2026-03-30_00-30.gbk", "monthly 2026-03"}}},
    {"every rule at once, each counting on its own", {2, 3, 2, 2}, "B_2027-01-02_09-00.gbk",
        {{"B_2027-01-02_09-00.gbk",
             "just made, last 1, daily 2027-01-02, weekly 2026-W53, monthly 2027-01"},
            {"B_2027-01-01_21-00.gbk", "last 2, daily 2027-01-01"},
            {"B_2026-12-31_23-30.gbk", "daily 2026-12-31, monthly 2026-12"},
            {"B_2026-12-28_12-00.gbk", "newest verified"},
            {"B_2026-12-27_12-00.gbk", "weekly 2026-W52"}}},
    {"the file just made is kept though it is not the newest", {1, 0, 0, 0},
        "B_2027-01-01_08-00.gbk",
        {{"B_2027-01-02_09-00.gbk", "last 1"}, {"B_2027-01-01_08-00.gbk", "just made"},
            {"B_2026-12-28_12-00.gbk", "newest verified"}}},
    {"pruning alone, no file just made", {1, 0, 0, 0}, "",
        {{"B_2027-01-02_09-00.gbk", "last 1"}, {"B_2026-12-28_12-00.gbk", "newest verified"}}},
    {"no rule removes nothing", {0, 0, 0, 0}, "",
        {{"B_2027-01-02_09-00.gbk", "no policy"}, {"B_2027-01-01_21-00.gbk", "no policy"},
            {"B_2027-01-01_08-00.gbk", "no policy"}, {"B_2026-12-31_23-30.gbk", "no policy"},
            {"B_2026-12-31_10-00.gbk", "no policy"},
            {"B_2026-12-28_12-00.gbk", "newest verified, no policy"},
            {"B_2026-12-27_12-00.gbk", "no policy"}, {"B_2026-11-30_18-00.gbk", "no policy"},
            {"B_2026-11-01_00-30.gbk", "no policy"}, {"B_2026-10-31_12-00.gbk", "no policy"},
            {"B_2026-10-25_23-50.gbk", "no policy"}, {"B_2026-10-25_00-10.gbk", "no policy"},
            {"B_2026-10-24_23-50.gbk", "no policy"}, {"B_2026-03-30_00-30.gbk", "no policy"},
            {"B_2026-03-29_23-30.gbk", "no policy"}, {"B_2026-03-29_01-30.gbk", "no policy"},
            {"B_2026-03-28_23-30.gbk", "no policy"}}},
};

// GoogleTest finds this function through the namespace of PolicyCase, so it has to stay in the
// same one. Without it a failing case would be reported with the bytes of its parameter instead of
// its name.
void PrintTo(const PolicyCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeepPolicyTest : public ::testing::TestWithParam<PolicyCase> {
protected:
    // The backups given oldest first, the times in UTC, as a record read from disk might give
    // them: the order and the time zone of the result are the policy's own doing.
    static QList<MadeBackup> backups(const QTimeZone& zone)
    {
        QList<MadeBackup> made;
        // Each later row is an older backup and goes in front, which turns the table round. toUTC
        // keeps the instant and changes only the date and hour it shows.
        for (const Made& backup : kBackups)
            made.prepend({QString::fromLatin1(backup.file),
                QDateTime(backup.date, backup.time, zone).toUTC(), backup.verifyPassed});
        return made;
    }

    // "<file> keep: <reasons>" or "<file> remove", newest first.
    static std::vector<std::string> described(const QList<KeepDecision>& decisions)
    {
        std::vector<std::string> lines;
        for (const KeepDecision& decision : decisions) {
            const std::string file = decision.fileName.toStdString();
            // This text must agree letter for letter with the one the test builds from kBackups,
            // down to the comma and blank between two reasons.
            lines.push_back(decision.keep
                    ? file + " keep: " + decision.reasons.join(QStringLiteral(", ")).toStdString()
                    : file + " remove");
        }
        return lines;
    }
};

// Every backup of the table gets an expected line, kept or not, so a file that the decisions leave
// out or name twice fails the case too.
TEST_P(KeepPolicyTest, KeepsTheNewestOfEachPeriodByTheLocalCalendar)
{
    const QTimeZone berlin("Europe/Berlin");
    // The zone comes from the time zone data at hand. Without it the case stops here rather than
    // going on to report wrong days.
    ASSERT_TRUE(berlin.isValid());
    const PolicyCase& c = GetParam();
    std::vector<std::string> expected;
    for (const Made& backup : kBackups) {
        const auto kept = c.kept.find(backup.file);
        // A file the case does not name is expected to go: under "last 3" the backup of 31
        // December 23:30 has no entry and becomes a "remove" line.
        expected.push_back(kept != c.kept.end()
                ? std::string(backup.file) + " keep: " + kept->second
                : std::string(backup.file) + " remove");
    }

    // The zone has two uses here: in backups() it fixes the instants, and as the last argument it
    // is the calendar in which days, weeks and months are told apart.
    const QList<KeepDecision> decisions =
        decideKeeping(backups(berlin), QString::fromLatin1(c.justMade), c.policy, berlin);

    EXPECT_EQ(described(decisions), expected);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs each name once.
// A run of other characters becomes one underscore, so "daily, every day" turns into
// daily_every_day; two cases must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, KeepPolicyTest, ::testing::ValuesIn(kCases), [](const auto& row) {
    std::string name;
    for (const char* c = row.param.name; *c != '\0'; ++c) {
        // The check for an empty name comes before back(), which must not be called on an empty
        // string, and it also prevents a leading underscore.
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
});

// Two backups made in one second are told apart by their names, so the result does not hang on
// the order they were listed in.
TEST(KeepPolicyOrderTest, BackupsOfOneInstantGoByTheirNames)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const QDateTime instant(QDate(2026, 12, 29), QTime(18, 28), berlin);
    const QList<MadeBackup> forward = {{QStringLiteral("B_18-28.gbk"), instant, false},
        {QStringLiteral("B_18-28_2.gbk"), instant, false}};
    const QList<MadeBackup> backward = {forward[1], forward[0]};
    for (const QList<MadeBackup>& listed : {forward, backward}) {
        // No file is just made and neither backup is verified, so "last 1" alone decides which of
        // the two stays.
        const QList<KeepDecision> decisions =
            decideKeeping(listed, QString(), {1, 0, 0, 0}, berlin);
        // An assertion rather than an expectation, since the next lines index both decisions.
        ASSERT_EQ(decisions.size(), 2);
        EXPECT_EQ(decisions[0].fileName, QStringLiteral("B_18-28_2.gbk"));
        EXPECT_TRUE(decisions[0].keep);
        EXPECT_FALSE(decisions[1].keep);
    }
}

} // namespace
