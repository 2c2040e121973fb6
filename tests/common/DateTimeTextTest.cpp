/*
 * Checks the functions of regional that turn a locale name or the environment into a pair of
 * formats, write dates and times with them and read such texts back. formatsFor and currentFormats
 * give the Formats that dateTimeText, timeText and parseDateTimeText take as an argument, so
 * writing and reading are tested without touching the environment. Expectations that differ
 * between releases of Qt's locale data are held in ByLocaleData, from which ofThisQt picks the one
 * that applies. The last tests join both directions: a text written under one locale is read under
 * the same or another.
 */
#include "common/DateTimeText.h"

#include "support/LocaleData.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using regional::Formats;

const Formats kRussian{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

// Milliseconds are zero unless given: the texts do not carry them, so a value that has some could
// not be read back as equal.
QDateTime wallClock(int year, int month, int day, int h, int m, int s, int ms = 0)
{
    return regional::wallClock(QDate(year, month, day), QTime(h, m, s, ms));
}

struct LocaleCase {
    const char* localeName;
    ByLocaleData<Formats> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LocaleCase. Without it a failing case would be shown as the bytes of the struct.
void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << c.localeName;
}

class FormatsForTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(FormatsForTest, FourDigitYearAndNoTimeZone)
{
    const Formats formats = regional::formatsFor(QString::fromUtf8(GetParam().localeName));
    const Formats& expected = GetParam().expected.ofThisQt();
    EXPECT_EQ(formats.shortDate, expected.shortDate);
    EXPECT_EQ(formats.longTime, expected.longTime);
}

// Expected for "C", "POSIX", "C.UTF-8" and an empty name, and also when none of the three locale
// variables is set: year first and a 24-hour clock.
const Formats kNeutral{QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
// In the older locale data and in the newer.
const ByLocaleData<Formats> kAmerican{{QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")},
    {QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss\u202fAp")}};

// Russian stands here with and without a codeset, and both names must give the same formats. In
// the fr_CA and bg_BG rows the letters in quotes are literal text: the quoted h is no hour field,
// so a change to how formats are derived has to leave quoted parts alone. The newer data has
// U+202F, a narrow no-break space, in some places where the older has a blank, as before the AM/PM
// mark of sq_AL.
const LocaleCase kLocaleCases[] = {
    {"ru_RU.UTF-8", {kRussian, kRussian}},
    {"ru_RU", {kRussian, kRussian}},
    {"C", {kNeutral, kNeutral}},
    {"POSIX", {kNeutral, kNeutral}},
    {"C.UTF-8", {kNeutral, kNeutral}},
    {"", {kNeutral, kNeutral}},
    {"en_US.UTF-8", kAmerican},
    {"de_DE",
        {{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")},
            {QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")}}},
    {"zh_CN",
        {{QStringLiteral("yyyy/M/d"), QStringLiteral("HH:mm:ss")},
            {QStringLiteral("yyyy/M/d"), QStringLiteral("HH:mm:ss")}}},
    {"fa_IR",
        {{QStringLiteral("yyyy/M/d"), QStringLiteral("H:mm:ss")},
            {QStringLiteral("yyyy/M/d"), QStringLiteral("H:mm:ss")}}},
    {"sq_AL",
        {{QStringLiteral("d.M.yyyy"), QStringLiteral("h:mm:ss AP")},
            {QStringLiteral("d.M.yyyy"), QStringLiteral("h:mm:ss\u202fAp")}}},
    {"fr_CA",
        {{QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH 'h' mm 'min' ss 's'")},
            {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH 'h' mm 'min' ss 's'")}}},
    {"bg_BG",
        {{QStringLiteral("d.MM.yyyy 'г'."), QStringLiteral("H:mm:ss 'ч'.")},
            {QStringLiteral("d.MM.yyyy\u202f'г'."), QStringLiteral("H:mm:ss 'ч'.")}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatsForTest, ::testing::ValuesIn(kLocaleCases));

// The environment is changed only for the length of one test.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        // A name missing from m_saved means that the variable was unset, which the destructor has
        // to tell from one set to an empty text.
        for (const char* name : kNames)
            if (qEnvironmentVariableIsSet(name))
                m_saved[name] = qgetenv(name);
    }
    ~LocaleEnvironment()
    {
        for (const char* name : kNames) {
            if (m_saved.count(name))
                qputenv(name, m_saved.at(name));
            else
                qunsetenv(name);
        }
    }
    // Assigns all three at each call, so nothing of an earlier step lives on. A null pointer
    // unsets the variable; an empty text leaves it set but empty.
    void set(const char* allValue, const char* timeValue, const char* langValue)
    {
        assign("LC_ALL", allValue);
        assign("LC_TIME", timeValue);
        assign("LANG", langValue);
    }

private:
    static void assign(const char* name, const char* value)
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Has to list each variable that set() changes: one missing here would keep the test's value
    // after the object is gone.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_TIME", "LANG"};
    std::map<std::string, QByteArray> m_saved;
};

// Read anew at every call: each step of the table changes the environment of the running
// process and expects the next call to follow.
TEST(CurrentFormatsTest, FollowsLcAllThenLcTimeThenLang)
{
    struct Step {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        Formats expected;
    };
    const Formats& american = kAmerican.ofThisQt();
    // In the first row LC_ALL wins over the other two, in the second LC_TIME wins over LANG. In
    // the fourth LC_ALL and LC_TIME are set but empty and are passed over as if unset, so LANG
    // decides. In the last, POSIX in LC_ALL is an answer in itself: it gives the neutral formats
    // and does not let the Russian names after it through.
    const Step steps[] = {
        {"ru_RU.UTF-8", "en_US.UTF-8", "C", kRussian},
        {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", american},
        {nullptr, nullptr, "ru_RU.UTF-8", kRussian},
        {"", "", "en_US.UTF-8", american},
        {nullptr, nullptr, nullptr, kNeutral},
        {"POSIX", "ru_RU.UTF-8", "ru_RU.UTF-8", kNeutral},
    };
    LocaleEnvironment environment;
    for (const Step& step : steps) {
        environment.set(step.lcAll, step.lcTime, step.lang);
        const Formats formats = regional::currentFormats();
        EXPECT_EQ(formats.shortDate, step.expected.shortDate)
            << "LANG " << (step.lang ? step.lang : "-");
        EXPECT_EQ(formats.longTime, step.expected.longTime)
            << "LANG " << (step.lang ? step.lang : "-");
    }
}

struct TextCase {
    QDateTime value;
    Formats formats;
    QString expected;
};

TEST(DateTimeTextTest, TimeIsLeftOutOnlyWhenHoursMinutesAndSecondsAreZero)
{
    const Formats american = regional::formatsFor(QStringLiteral("en_US"));
    // Held by value, since the ByLocaleData it is taken from is a temporary that ends with this
    // statement.
    const QString americanMorning = ByLocaleData<QString>{QStringLiteral("10/27/2011 9:05:07 AM"),
        QStringLiteral("10/27/2011 9:05:07\u202fAM")}
                                        .ofThisQt();
    // Milliseconds neither keep the time in nor round it up: 00:00:00.999 gives the date alone and
    // 09:05:07.999 gives 09:05:07, while one full second after midnight brings the time back.
    // 30.12.1899, the day that the parser gives to a time alone, is written out like other days.
    const TextCase cases[] = {
        {wallClock(2011, 10, 27, 18, 28, 5), kRussian, QStringLiteral("27.10.2011 18:28:05")},
        {wallClock(2011, 10, 27, 0, 0, 0), kRussian, QStringLiteral("27.10.2011")},
        {wallClock(2011, 10, 27, 0, 0, 0, 999), kRussian, QStringLiteral("27.10.2011")},
        {wallClock(2011, 10, 27, 0, 0, 1), kRussian, QStringLiteral("27.10.2011 00:00:01")},
        {wallClock(2011, 10, 27, 9, 5, 7, 999), kRussian, QStringLiteral("27.10.2011 09:05:07")},
        {wallClock(2011, 10, 27, 9, 5, 7), american, americanMorning},
        {wallClock(1899, 12, 30, 22, 0, 0), kRussian, QStringLiteral("30.12.1899 22:00:00")},
        {wallClock(2011, 10, 27, 18, 28, 5), kNeutral, QStringLiteral("2011-10-27 18:28:05")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(regional::dateTimeText(c.value, c.formats), c.expected);
}

TEST(DateTimeTextTest, TimeTextUsesTheLongTimeFormat)
{
    // The 600 ms are cut off, not rounded up to 09:05:08.
    EXPECT_EQ(regional::timeText(QTime(9, 5, 7, 600), kRussian), QStringLiteral("09:05:07"));
    EXPECT_EQ(regional::timeText(QTime(21, 5, 7), regional::formatsFor(QStringLiteral("en_US"))),
        (ByLocaleData<QString>{QStringLiteral("9:05:07 PM"), QStringLiteral("9:05:07\u202fPM")}
                .ofThisQt()));
    // Midnight is written in full here, unlike in dateTimeText, which leaves it out.
    EXPECT_EQ(regional::timeText(QTime(0, 0), kRussian), QStringLiteral("00:00:00"));
}

// In the table below expected has to hold a value in each row, because the test dereferences it
// unchecked.
struct ParseCase {
    QString text;
    Formats formats;
    std::optional<QDateTime> expected;
};

TEST(ParseDateTimeTextTest, AcceptsDateAloneDateWithTimeAndTimeAloneAsWrittenHereByHandOrElsewhere)
{
    // The Hungarian date has blanks of its own, as in "2011. 10. 27. 18:28:05", so a text cannot
    // simply be cut into date and time at its first blank.
    const Formats hungarian = regional::formatsFor(QStringLiteral("hu_HU"));
    const Formats american = regional::formatsFor(QStringLiteral("en_US"));
    // A time alone is placed on 30 December 1899, so "00:00:00" and "30.12.1899" give the same
    // value. With slashes the numbers settle the order where they can: 27 cannot be a month, so
    // 10/27/2011 is read month first and 27/10/2011 day first. 1/2/2010 fits both orders and
    // becomes 2 January, whereas 1.2.2020, with points, is 1 February.
    const ParseCase cases[] = {
        {QStringLiteral("27.10.2011"), kRussian, wallClock(2011, 10, 27, 0, 0, 0)},
        {QStringLiteral("27.10.2011 18:28:05"), kRussian, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("22:00:00"), kRussian, wallClock(1899, 12, 30, 22, 0, 0)},
        {QStringLiteral("00:00:00"), kRussian, wallClock(1899, 12, 30, 0, 0, 0)},
        {QStringLiteral("30.12.1899"), kRussian, wallClock(1899, 12, 30, 0, 0, 0)},
        {QStringLiteral("2011. 10. 27. 18:28:05"), hungarian, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("10/27/2011 6:28:05 PM"), american, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("6:28:05 PM"), american, wallClock(1899, 12, 30, 18, 28, 5)},
        // As the other locale data writes them: Qt 6.8 puts U+202F before PM, Qt 6.4 a blank.
        {QStringLiteral("10/27/2011 6:28:05\u202fPM"), american,
            wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("6:28:05\u202fPM"), american, wallClock(1899, 12, 30, 18, 28, 5)},
        // As a person writes them: blanks around, one digit for day, month and hour, no seconds.
        {QStringLiteral(" 27.10.2011"), kRussian, wallClock(2011, 10, 27, 0, 0, 0)},
        {QStringLiteral("27.10.2011 \t"), kRussian, wallClock(2011, 10, 27, 0, 0, 0)},
        {QStringLiteral("1.2.2020 9:05:00"), kRussian, wallClock(2020, 2, 1, 9, 5, 0)},
        {QStringLiteral("01.02.2020 9:05"), kRussian, wallClock(2020, 2, 1, 9, 5, 0)},
        {QStringLiteral("22:00"), kRussian, wallClock(1899, 12, 30, 22, 0, 0)},
        {QStringLiteral("  22:00:00  "), kRussian, wallClock(1899, 12, 30, 22, 0, 0)},
        {QStringLiteral("6:28 PM"), american, wallClock(1899, 12, 30, 18, 28, 0)},
        // Written under another locale, read under this one.
        {QStringLiteral("2011-10-27 18:28:05"), kRussian, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("27.10.2011 18:28:05"), kNeutral, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("27.10.2011 18:28:05"), american, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("22:00:00"), american, wallClock(1899, 12, 30, 22, 0, 0)},
        {QStringLiteral("10/27/2011 18:28"), american, wallClock(2011, 10, 27, 18, 28, 0)},
        {QStringLiteral("2011-10-27"), hungarian, wallClock(2011, 10, 27, 0, 0, 0)},
        {QStringLiteral("10/27/2011 18:28:05"), kRussian, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("27.10.2011 6:28:05 PM"), kRussian, wallClock(2011, 10, 27, 18, 28, 5)},
        {QStringLiteral("27/10/2011"), kRussian, wallClock(2011, 10, 27, 0, 0, 0)},
        {QStringLiteral("2011.10.27"), kRussian, wallClock(2011, 10, 27, 0, 0, 0)},
        // Two forms read it; the commoner meaning, the American one, wins.
        {QStringLiteral("1/2/2010"), kRussian, wallClock(2010, 1, 2, 0, 0, 0)},
    };
    for (const ParseCase& c : cases) {
        const std::optional<QDateTime> parsed = regional::parseDateTimeText(c.text, c.formats);
        // Has to be fatal: the checks below dereference the result.
        ASSERT_TRUE(parsed.has_value()) << c.text.toStdString();
        EXPECT_EQ(*parsed, *c.expected) << c.text.toStdString();
        // QDateTime values are equal when they name the same moment, so a local time would pass
        // the check above on a machine whose zone is at UTC. The spec is therefore checked by
        // itself.
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text.toStdString();
    }
}

TEST(ParseDateTimeTextTest, RejectsEverythingElse)
{
    // Many of these lie one step beyond an accepted text. Blanks around the text are allowed, but
    // not two between date and time; an hour may have one digit, as in 9:05, but a minute may not,
    // as in 18:5:00; an hour without minutes is no time. 13/27/2011 fits no order, as neither 13
    // nor 27 is a month, and in 2011/27/10 the number after a leading year has to be the month.
    const QString junk[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("IN"),
        QStringLiteral("27.10.2011  18:28:05"),
        QStringLiteral("18:28:05 27.10.2011"),
        QStringLiteral("27.10.2011 18:28:05 x"),
        QStringLiteral("32.10.2011"),
        QStringLiteral("27.10.2011 25:00:00"),
        QStringLiteral("27.10.2011T18:28:05"),
        QStringLiteral("2011-10-27T18:28:05"),
        QStringLiteral("27.10.2011 18:5:00"),
        QStringLiteral("27.10.2011 18"),
        QStringLiteral("27.10.2011 18:28:05 PX"),
        QStringLiteral("27-10-2011-18:28:05"),
        QStringLiteral("13/27/2011"),
        QStringLiteral("2011/27/10"),
    };
    for (const QString& text : junk)
        EXPECT_FALSE(regional::parseDateTimeText(text, kRussian).has_value())
            << '"' << text.toStdString() << '"';
}

// What the settings file writes must read back as the same value, whatever the locale.
TEST(ParseDateTimeTextTest, TextOfAValueReadsBackAsThatValue)
{
    // No value has milliseconds, since the text would lose them. Those at midnight are written as
    // a date alone and have to come back with a zero time. Noon and 00:59:00 try the 12-hour
    // clocks, where they are 12:00:00 PM and 12:59:00 AM.
    const QDateTime values[] = {
        wallClock(2009, 4, 23, 22, 0, 0),
        wallClock(2009, 4, 23, 12, 0, 0),
        wallClock(2009, 4, 23, 0, 0, 0),
        wallClock(1899, 12, 30, 0, 0, 0),
        wallClock(1899, 12, 30, 23, 59, 59),
        wallClock(2024, 3, 31, 2, 30, 0), // skipped by daylight-saving clocks in Europe
        wallClock(2011, 10, 27, 0, 0, 1),
        wallClock(2011, 10, 27, 12, 0, 0),
        wallClock(2011, 10, 27, 0, 59, 0),
    };
    // The formats of these locales differ in order, separators and clock. fr_CA and bg_BG also put
    // quoted words into the text, such as the "min" after the minutes, which the parser has to
    // match again.
    for (const char* locale :
        {"ru_RU", "C", "en_US", "hu_HU", "fr_CA", "bg_BG", "ko_KR", "ja_JP"}) {
        const Formats formats = regional::formatsFor(QString::fromLatin1(locale));
        for (const QDateTime& value : values) {
            const QString text = regional::dateTimeText(value, formats);
            const std::optional<QDateTime> parsed = regional::parseDateTimeText(text, formats);
            ASSERT_TRUE(parsed.has_value()) << locale << ": " << text.toStdString();
            EXPECT_EQ(*parsed, value) << locale << ": " << text.toStdString();
        }
    }
}

// The window under any locale writes the design values and the day a time alone belongs to; a
// start under the users' usual locales (and cron's, which has none) must read them back as the
// same values. Dates whose day is past 12 leave no doubt between day and month.
TEST(ParseDateTimeTextTest, WhatAnyLocaleWritesReadsBackUnderTheUsualOnes)
{
    const QDateTime values[] = {
        wallClock(2009, 4, 23, 22, 0, 0),
        wallClock(2009, 4, 23, 12, 0, 0),
        wallClock(1899, 12, 30, 22, 0, 0),
        wallClock(1899, 12, 30, 0, 0, 0),
        wallClock(2024, 10, 27, 0, 30, 15),
        wallClock(2024, 10, 27, 13, 5, 59),
    };
    const char* const readers[] = {"ru_RU.UTF-8", "C", "en_US.UTF-8"};
    // Any language, script and territory together match the whole of Qt's locale data, so the set
    // of writers changes with the Qt in use.
    const QList<QLocale> writers =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards the loops below: with an empty list they would check nothing and the test would pass.
    ASSERT_GT(writers.size(), 100);
    for (const QLocale& writer : writers) {
        // bcp47Name joins its parts with hyphens, as in "fr-CA", where the names in the tables
        // above have underscores, so formatsFor is given the other spelling here.
        const Formats written = regional::formatsFor(writer.bcp47Name());
        for (const QDateTime& value : values) {
            const QString text = regional::dateTimeText(value, written);
            for (const char* reader : readers) {
                // The parser gets the text and the reader's formats but is not told who wrote it,
                // so a foreign text has to be understood by its shape. For example, the de_DE
                // formats write "23.04.2009 22:00:00", which the reader "C" meets with yyyy-MM-dd
                // as its own form.
                const std::optional<QDateTime> parsed =
                    regional::parseDateTimeText(text, regional::formatsFor(QLatin1String(reader)));
                ASSERT_TRUE(parsed.has_value())
                    << writer.name().toStdString() << " wrote \"" << text.toStdString()
                    << "\", unread under " << reader;
                EXPECT_EQ(*parsed, value) << writer.name().toStdString() << " wrote \""
                                          << text.toStdString() << "\", read under " << reader;
            }
        }
    }
}

// The American form as each release of Qt's locale data writes it, a blank or a narrow no-break
// space before PM, read where that form is not the locale's own.
TEST(ParseDateTimeTextTest, TheAmericanFormOfEitherLocaleDataReadsUnderOtherLocales)
{
    for (const QString& text :
        {QStringLiteral("12/30/1899 10:00:00 PM"), QStringLiteral("12/30/1899 10:00:00\u202fPM"),
            QStringLiteral("4/23/2009 12:00:00\u202fPM")}) {
        // The empty name gives the same neutral formats as "C". The formats of all four readers
        // have a 24-hour clock, so the PM mark is not part of their own form and still has to be
        // understood.
        for (const char* reader : {"ru_RU.UTF-8", "C", "", "de_DE.UTF-8"}) {
            const std::optional<QDateTime> parsed =
                regional::parseDateTimeText(text, regional::formatsFor(QLatin1String(reader)));
            ASSERT_TRUE(parsed.has_value()) << text.toStdString() << " under \"" << reader << '"';
            // The first character tells the rows apart: the text that starts with 4 is the one at
            // noon, where 12 PM stays 12, while 10 PM in the others becomes 22.
            EXPECT_EQ(parsed->time(), text.startsWith(u'4') ? QTime(12, 0) : QTime(22, 0))
                << text.toStdString();
            // Neither 23 nor 30 can be a month, so the month is read first even under the Russian
            // and German formats, which put the day first.
            EXPECT_EQ(
                parsed->date(), text.startsWith(u'4') ? QDate(2009, 4, 23) : QDate(1899, 12, 30));
        }
    }
}

} // namespace
