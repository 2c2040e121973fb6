/*
 * Drives Schedule with a scripted view and clock and checks at which ticks it starts a run and
 * which caption it shows. In interval mode it counts ticks and runs once the count exceeds the
 * picker's seconds; in daily mode it compares time texts for the seconds since the last tick. The
 * fixture notes the tick number of each run, and the tests set mode, picker values, format and
 * clock before they tick, since the schedule reads these through the view, the clock and a
 * callback. The later suites cover late ticks, a clock set back and daylight saving.
 */
#include "backup/Schedule.h"

#include "support/QtPrinters.h"
#include "support/ScriptedClock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

const regional::Formats kRussian{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

// A picker's value: the design date with a time of day.
QDateTime pickerValue(const QTime& time)
{
    return regional::wallClock(QDate(2009, 4, 23), time);
}

class ScriptedScheduleView : public ScheduleView {
public:
    bool daily = true;
    // Separate from the daily flag, so a test can also select neither mode.
    bool every = false;
    QDateTime dailyValue = pickerValue(QTime(22, 0));
    // Noon gives the 43200 in the captions. It also lies above the 240 ticks of the daily suite,
    // so the interval-mode case there starts no run by its count.
    QDateTime intervalValue = pickerValue(QTime(12, 0));
    QString caption;

    bool dailySelected() const override { return daily; }
    bool intervalSelected() const override { return every; }
    QDateTime dailyTime() const override { return dailyValue; }
    QDateTime interval() const override { return intervalValue; }
    void setCaption(const QString& text) override { caption = text; }
};

// Drives the schedule tick by tick and notes at which tick (counted from the start, 1 first)
// each run began.
struct ScheduleTest : ::testing::Test {
    ScriptedScheduleView view;
    ScriptedClock clock{regional::wallClock(QDate(2011, 10, 27), QTime(10, 0))};
    int ticks = 0;
    std::vector<int> runs;
    regional::Formats formats = kRussian;
    // Declared last, because members are built in the order of declaration and the schedule is
    // handed the view, the clock and callbacks into this fixture. The format comes through a
    // callback, so a test can still change it after the schedule is built.
    Schedule schedule{view, clock, [this] { runs.push_back(ticks); }, [this] { return formats; }};

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // Counted before the call, so a run started inside the tick notes that tick's own
            // number.
            ++ticks;
            schedule.tick();
        }
    }
};

TEST_F(ScheduleTest, DesignValuesShowTheFirstTickAndStartNothing)
{
    // The clock stands at 10:00 and the daily time is 22:00, so nothing matches, but the count in
    // the caption grows in daily mode too.
    tick();
    EXPECT_EQ(view.caption, QStringLiteral("1//43200"));
    tick(99);
    EXPECT_EQ(view.caption, QStringLiteral("100//43200"));
    EXPECT_TRUE(runs.empty());
}

struct IntervalCase {
    const char* name;
    bool daily;
    bool every;
    QTime interval;
    int ticks;
    std::vector<int> expectedRuns;
    QString expectedCaption;
};

void PrintTo(const IntervalCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScheduleIntervalTest : public ScheduleTest,
                             public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(ScheduleIntervalTest, RunsStartOnTheTicksThatExceedTheInterval)
{
    const IntervalCase& c = GetParam();
    view.daily = c.daily;
    view.every = c.every;
    view.intervalValue = pickerValue(c.interval);

    tick(c.ticks);

    EXPECT_EQ(runs, c.expectedRuns);
    EXPECT_EQ(view.caption, c.expectedCaption);
}

// A run needs a count greater than the interval and sets it back to zero, so runs lie the interval
// plus one apart: ten seconds give ticks 11, 22 and 33, and the 40th tick shows 7. With one
// second, tick 6 is itself a run and still shows 2, as the caption keeps the count from before the
// reset. Outside interval mode the count just passes the interval.
const IntervalCase kIntervalCases[] = {
    {"TenSeconds", false, true, QTime(0, 0, 10), 40, {11, 22, 33}, QStringLiteral("7//10")},
    {"ZeroRunsAtEveryTick", false, true, QTime(0, 0), 4, {1, 2, 3, 4}, QStringLiteral("1//0")},
    {"OneSecond", false, true, QTime(0, 0, 1), 6, {2, 4, 6}, QStringLiteral("2//1")},
    {"NeitherModeOnlyCounts", false, false, QTime(0, 0), 30, {}, QStringLiteral("30//0")},
    {"DailyModeNeverResets", true, false, QTime(0, 0, 5), 30, {}, QStringLiteral("30//5")},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleIntervalTest, ::testing::ValuesIn(kIntervalCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScheduleTest, ZeroIntervalShowsOneAtEveryTickOfItsRuns)
{
    view.daily = false;
    view.every = true;
    view.intervalValue = pickerValue(QTime(0, 0));
    QStringList captionsDuringRuns;
    // A schedule of its own, whose run reads the caption at the moment it starts. This shows that
    // the caption is written before the run begins.
    Schedule zero{
        view, clock, [&] { captionsDuringRuns << view.caption; }, [] { return kRussian; }};

    for (int i = 0; i < 3; ++i)
        zero.tick();

    EXPECT_EQ(captionsDuringRuns, QStringList(3, QStringLiteral("1//0")));
}

TEST_F(ScheduleTest, SwitchingFromDailyToIntervalWithALargeCountRunsAtOnceAndResets)
{
    view.intervalValue = pickerValue(QTime(0, 0, 10));
    tick(100);
    ASSERT_TRUE(runs.empty());

    // The 100 ticks counted in daily mode carry over and exceed 10, so the first interval tick is
    // a run. The counter then stands at 0 while the caption keeps the 101, and the next run takes
    // eleven more ticks, at 112.
    view.daily = false;
    view.every = true;
    tick();
    EXPECT_EQ(runs, std::vector<int>{101});
    EXPECT_EQ(schedule.tickCounter(), 0);
    EXPECT_EQ(view.caption, QStringLiteral("101//10"));

    tick(11);
    EXPECT_EQ(runs, (std::vector<int>{101, 112}));
}

TEST_F(ScheduleTest, LoweringTheIntervalBelowTheCountRunsOnTheNextTick)
{
    view.daily = false;
    view.every = true;
    view.intervalValue = pickerValue(QTime(1, 0));
    tick(50);
    ASSERT_TRUE(runs.empty());

    // One hour is 3600 seconds, so 50 ticks start nothing. The new value is read at the next tick,
    // where 51 exceeds 30.
    view.intervalValue = pickerValue(QTime(0, 0, 30));
    tick();
    EXPECT_EQ(runs, std::vector<int>{51});
    EXPECT_EQ(schedule.tickCounter(), 0);
}

TEST_F(ScheduleTest, IntervalIsTheTimeOfDayOfThePickerWhateverItsDate)
{
    view.daily = false;
    view.every = true;
    // Milliseconds are cut off, not rounded: 2.999 seconds give an interval of 2, and the third
    // tick runs.
    view.intervalValue = regional::wallClock(QDate(1899, 12, 30), QTime(0, 0, 2, 999));
    tick(3);
    EXPECT_EQ(view.caption, QStringLiteral("3//2"));
    EXPECT_EQ(runs, std::vector<int>{3});
}

// A failing run passes out of the tick; the reset before it stands and counting goes on.
TEST_F(ScheduleTest, EscapingFailureOfARunKeepsTheCount)
{
    view.daily = false;
    view.every = true;
    view.intervalValue = pickerValue(QTime(0, 0, 2));
    int attempts = 0;
    Schedule failing{view, clock,
        [&] {
            ++attempts;
            throw std::runtime_error("I/O error during \"open\" operation");
        },
        [] { return kRussian; }};

    failing.tick();
    failing.tick();
    // The count goes back to zero before the run is called, so the exception cannot leave it at 3,
    // which would make the very next tick run again. The second attempt comes three ticks later.
    EXPECT_THROW(failing.tick(), std::runtime_error);
    EXPECT_EQ(failing.tickCounter(), 0);

    failing.tick();
    EXPECT_EQ(view.caption, QStringLiteral("1//2"));
    failing.tick();
    EXPECT_THROW(failing.tick(), std::runtime_error);
    EXPECT_EQ(attempts, 2);
}

struct DailyCase {
    const char* name;
    QString longTime;
    bool daily;
    bool every;
    int expectedRuns;
};

void PrintTo(const DailyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScheduleDailyTest : public ScheduleTest, public ::testing::WithParamInterface<DailyCase> {};

// The texts are what is compared: the seconds count only when the format shows them. Only the
// daily mode looks at them: with the other mode or none, the daily time starts nothing.
TEST_P(ScheduleDailyTest, RunsAtEveryTickWhoseTimeTextMatches)
{
    formats.longTime = GetParam().longTime;
    view.daily = GetParam().daily;
    view.every = GetParam().every;
    view.dailyValue = pickerValue(QTime(10, 0));
    clock.current = regional::wallClock(QDate(2011, 10, 27), QTime(9, 58, 30));

    // The 240 seconds reach 10:02:29, past the whole minute of 10:00, so a format without seconds
    // shows all 60 matches and their end. Ticking before advancing lets tick 1 see 09:58:30
    // itself.
    for (int second = 0; second < 240; ++second) {
        tick();
        clock.advance(1);
    }

    // 10:00:00 is the 91st second from 09:58:30.
    std::vector<int> expected(GetParam().expectedRuns);
    // The runs are consecutive: 60 of them fill ticks 91 to 150, and a count of 0 leaves the list
    // empty.
    std::iota(expected.begin(), expected.end(), 91);
    EXPECT_EQ(runs, expected);
}

const DailyCase kDailyCases[] = {
    {"WithSeconds", QStringLiteral("HH:mm:ss"), true, false, 1},
    {"WithoutSeconds", QStringLiteral("HH:mm"), true, false, 60},
    {"TwelveHourWithoutSeconds", QStringLiteral("h:mm AP"), true, false, 60},
    {"IntervalModeInstead", QStringLiteral("HH:mm"), false, true, 0},
    {"NoModeSelected", QStringLiteral("HH:mm"), false, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleDailyTest, ::testing::ValuesIn(kDailyCases),
    [](const auto& row) { return std::string(row.param.name); });

QDateTime on27th(int hour, int minute, int second, int msec = 0)
{
    return regional::wallClock(QDate(2011, 10, 27), QTime(hour, minute, second, msec));
}

struct TickGapCase {
    const char* name;
    QString longTime;
    std::vector<QDateTime> tickTimes;
    std::vector<int> expectedRuns; // ticks counted from 1
};

void PrintTo(const TickGapCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScheduleTickGapTest : public ScheduleTest,
                            public ::testing::WithParamInterface<TickGapCase> {};

// Daily time 10:00:00. Every second the clock passed since the last tick counts, once.
TEST_P(ScheduleTickGapTest, EverySecondSinceTheLastTickCountsOnce)
{
    formats.longTime = GetParam().longTime;
    view.dailyValue = pickerValue(QTime(10, 0));

    for (const QDateTime& at : GetParam().tickTimes) {
        clock.current = at;
        tick();
    }

    EXPECT_EQ(runs, GetParam().expectedRuns);
}

std::vector<QDateTime> everyFewSeconds(const QDateTime& first, int gap, int count)
{
    std::vector<QDateTime> times;
    for (int i = 0; i < count; ++i)
        times.push_back(first.addSecs(static_cast<qint64>(i) * gap));
    return times;
}

// Stands above the table that uses it, because objects of one source file are initialised in the
// order they are defined.
const QString kWithSeconds = QStringLiteral("HH:mm:ss");

// With gaps of two seconds the ticks read 09:59:57, 09:59:59 and 10:00:01, and the third finds
// 10:00:00 among the seconds it passed. Three days hold that time three times but start one run. A
// tick whose clock went back compares its own second only. In the last case tick 13 reads 10:00:57
// and tick 14 reads 10:01:02, which is to start nothing although 10:00:58 and 10:00:59 lie in its
// gap.
const TickGapCase kTickGapCases[] = {
    {"OneSecondGaps", kWithSeconds, everyFewSeconds(on27th(9, 59, 57, 400), 1, 6), {4}},
    {"TwoSecondGapsStepOverTheSecond", kWithSeconds, everyFewSeconds(on27th(9, 59, 57, 400), 2, 4),
        {3}},
    {"FiveSecondGaps", kWithSeconds, everyFewSeconds(on27th(9, 59, 56), 5, 4), {2}},
    {"GapEndsOnTheSecond", kWithSeconds,
        {on27th(9, 59, 55), on27th(10, 0, 0, 999), on27th(10, 0, 5)}, {2}},
    {"GapAfterTheTickOfTheSecond", kWithSeconds, {on27th(10, 0, 0), on27th(10, 0, 5)}, {1}},
    {"AnHourGap", kWithSeconds, everyFewSeconds(on27th(9, 30, 0), 3600, 3), {2}},
    {"TwoTicksInOneSecond", kWithSeconds,
        {on27th(9, 59, 59, 900), on27th(10, 0, 0, 100), on27th(10, 0, 0, 700)}, {2}},
    {"ClockWentBackOverTheTimeMatchesItsOwnSecondAgain", kWithSeconds,
        {on27th(9, 59, 59), on27th(10, 0, 30), on27th(10, 0, 0, 500), on27th(10, 0, 1, 500)},
        {2, 3}},
    {"ClockWentBackLooksAtItsOwnSecondOnly", kWithSeconds,
        {on27th(10, 0, 30), on27th(9, 59, 58), on27th(9, 59, 59), on27th(10, 0, 0)}, {4}},
    {"ThreeDaysGapStartsOneRun", kWithSeconds,
        {on27th(9, 0, 0), on27th(9, 0, 0).addDays(3), on27th(9, 0, 1).addDays(3)}, {2}},
    {"TheFirstTickDoesNotLookBack", kWithSeconds, {on27th(10, 0, 5), on27th(10, 0, 6)}, {}},
    {"WithoutSecondsEveryTickOfTheMinuteAndNoneAfter", QStringLiteral("HH:mm"),
        everyFewSeconds(on27th(9, 59, 57), 5, 14), {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleTickGapTest, ::testing::ValuesIn(kTickGapCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScheduleTest, DailyTimeHeldOnAnotherDateStillMatches)
{
    // Neither the dates nor the 400 and 900 milliseconds show in the time text, so the two match.
    // A first tick does compare its own second.
    view.dailyValue = regional::wallClock(QDate(1899, 12, 30), QTime(10, 0, 0, 400));
    clock.current = regional::wallClock(QDate(2011, 10, 27), QTime(10, 0, 0, 900));
    tick();
    EXPECT_EQ(runs, std::vector<int>{1});
}

struct DaylightSavingCase {
    const char* name;
    QDateTime firstSecondUtc;
    QTime dailyTime;
    int expectedRuns;
};

void PrintTo(const DaylightSavingCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScheduleDaylightSavingTest : public ScheduleTest,
                                   public ::testing::WithParamInterface<DaylightSavingCase> {};

// The clock reads Berlin wall time through three hours around a change of the clocks, one
// tick a second.
TEST_P(ScheduleDaylightSavingTest, SkippedTimeNeverMatchesRepeatedTimeMatchesTwice)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    view.dailyValue = pickerValue(GetParam().dailyTime);
    const QDateTime first = GetParam().firstSecondUtc;

    // Counting in UTC and converting afterwards lets the wall time jump or repeat as the zone's
    // rules say. The fixture's format shows seconds, so each pass over the daily time gives one
    // run, not sixty.
    for (int second = 0; second < 3 * 3600; ++second) {
        clock.current = first.addSecs(second).toTimeZone(berlin);
        tick();
    }

    EXPECT_EQ(static_cast<int>(runs.size()), GetParam().expectedRuns);
}

// Late ticks see the seconds they stepped over as the wall clock showed them, so the change of
// the clocks gives what one tick a second gives.
TEST_P(ScheduleDaylightSavingTest, LateTicksKeepTheSameCount)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    view.dailyValue = pickerValue(GetParam().dailyTime);
    const QDateTime first = GetParam().firstSecondUtc;

    // With steps of 7 seconds no tick falls on the daily time in any case: 02:30 in autumn comes
    // 3600 and 7200 seconds after the start, and 7 divides neither. Each run has to be found among
    // the seconds stepped over.
    for (int second = 0; second < 3 * 3600; second += 7) {
        clock.current = first.addSecs(second).toTimeZone(berlin);
        tick();
    }

    EXPECT_EQ(static_cast<int>(runs.size()), GetParam().expectedRuns);
}

const QDateTime kSpringMidnightUtc =
    regional::wallClock(QDate(2024, 3, 31), QTime(0, 0)); // 01:00 CET
const QDateTime kAutumnMidnightUtc =
    regional::wallClock(QDate(2024, 10, 26), QTime(23, 30)); // 01:30 CEST

// In spring the clock jumps from 02:00 to 03:00 one hour after the start, so 02:30 never shows. In
// autumn it falls from 03:00 to 02:00 after 90 minutes, so 02:30 shows after 60 and again after
// 120 minutes. The autumn run ends just before 03:30, so the hour after is tested at 03:15.
const DaylightSavingCase kDaylightSavingCases[] = {
    {"SpringSkippedHour", kSpringMidnightUtc, QTime(2, 30), 0},
    {"SpringHourAfter", kSpringMidnightUtc, QTime(3, 30), 1},
    {"AutumnRepeatedHour", kAutumnMidnightUtc, QTime(2, 30), 2},
    {"AutumnHourAfter", kAutumnMidnightUtc, QTime(3, 15), 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleDaylightSavingTest,
    ::testing::ValuesIn(kDaylightSavingCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SecondsOfDayTest, WholeSecondsOfTheTimeOfDay)
{
    struct Case {
        QTime time;
        int expected;
    };
    // Milliseconds are dropped: 01:02:03.500 gives 3600 + 120 + 3 = 3723, and the last second of
    // the day gives 86399.
    const Case cases[] = {
        {QTime(0, 0), 0},
        {QTime(0, 0, 0, 999), 0},
        {QTime(0, 0, 10), 10},
        {QTime(12, 0), 43200},
        {QTime(1, 2, 3, 500), 3723},
        {QTime(23, 59, 59, 999), 86399},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsOfDay(regional::wallClock(QDate(2009, 4, 23), c.time)), c.expected)
            << c.time.toString(Qt::ISODateWithMs).toStdString();
        // The same time on a far earlier date must give the same number, as the date has no part
        // in it.
        EXPECT_EQ(SecondsOfDay(regional::wallClock(QDate(1899, 12, 30), c.time)), c.expected);
    }
}

} // namespace
