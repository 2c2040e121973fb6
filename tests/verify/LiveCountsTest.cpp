/*
 * Runs compareCounts() over pairs of row counts, one from a restored database and one from the
 * live database, and holds its findings against the expected text. Each finding is flattened to
 * one string, with "FAIL " in front of a failed one, so a single comparison covers the wording,
 * the verdict and the order of the lines.
 */
#include "verify/LiveCounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

struct CountsCase {
    const char* name;
    TableCounts restored;
    TableCounts live;
    // In percent, and inclusive: a difference equal to it still passes.
    double tolerance;
    std::vector<std::string> lines; // "FAIL " before a failed one
};

TEST(LiveCountsTest, EachTableIsALineWithBothCountsAndFailsBeyondTheToleranceOrOnOneSideOnly)
{
    // The percentage is taken of the larger count, whichever side has it: 1000 against 1100 is 100
    // / 1100 = 9.1 %, 1000 against 950 is 50 / 1000 = 5.0 %. Two empty tables must come out as 0.0
    // %, although the larger count is zero there. A table on one side only fails whatever the
    // tolerance, even without rows and at 100 %.
    const CountsCase cases[] = {
        {"the same counts", {{"A", 3}, {"EMPTY", 0}}, {{"EMPTY", 0}, {"A", 3}}, 10,
            {"table A: 3 rows restored, 3 live (0.0 % apart)",
                "table EMPTY: 0 rows restored, 0 live (0.0 % apart)"}},
        {"within the tolerance, either way", {{"GROWN", 1000}, {"SHRUNK", 1000}},
            {{"GROWN", 1100}, {"SHRUNK", 950}}, 10,
            {"table GROWN: 1000 rows restored, 1100 live (9.1 % apart)",
                "table SHRUNK: 1000 rows restored, 950 live (5.0 % apart)"}},
        {"just at the tolerance passes, past it fails", {{"AT", 90}, {"PAST", 89}},
            {{"AT", 100}, {"PAST", 100}}, 10,
            {"table AT: 90 rows restored, 100 live (10.0 % apart)",
                "FAIL table PAST: 89 rows restored, 100 live: 11.0 % apart, more than the "
                "tolerance of 10 %"}},
        {"beyond a tolerance of its own", {{"T", 100}}, {{"T", 103}}, 2.5,
            {"FAIL table T: 100 rows restored, 103 live: 2.9 % apart, more than the tolerance of "
             "2.5 %"}},
        {"an empty table on one side", {{"T", 0}}, {{"T", 5}}, 50,
            {"FAIL table T: 0 rows restored, 5 live: 100.0 % apart, more than the tolerance of 50 "
             "%"}},
        {"a table dropped from the live database, one made since", {{"DROPPED", 7}, {"KEPT", 1}},
            {{"KEPT", 1}, {"\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x8f", 2}}, 10,
            {"FAIL table DROPPED: 7 rows restored, not in the live database",
                "table KEPT: 1 rows restored, 1 live (0.0 % apart)",
                "FAIL table Новая: 2 rows live, not in the backup"}},
        {"an empty live table dropped", {{"GONE", 0}}, {}, 100,
            {"FAIL table GONE: 0 rows restored, not in the live database"}},
    };
    for (const CountsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (const ScratchCheck::Finding& finding : compareCounts(c.restored, c.live, c.tolerance))
            lines.push_back((finding.failed ? "FAIL " : "") + finding.text.toStdString());
        // Compares position by position, so a missing, extra or reordered line fails the case.
        EXPECT_THAT(lines, ElementsAreArray(c.lines));
    }
}

} // namespace
