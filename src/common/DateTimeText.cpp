#include "common/DateTimeText.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <functional>

namespace regional {
namespace {

// A function, not an object: other files' static values may ask for formats before this
// file's statics exist.
Formats neutralFormats()
{
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
}

// Replaces every run of `letter` outside quoted literal text by what `replacement` gives for
// the run's length.
QString replaceFieldRuns(
    const QString& pattern, QChar letter, const std::function<QString(qsizetype run)>& replacement)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == letter) {
            qsizetype run = 0;
            while (i + run < pattern.size() && pattern.at(i + run) == letter)
                ++run;
            result += replacement(run);
            i += run;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

bool isFiller(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',');
}

// Blanks and commas that only set the zone field apart from the time.
QString trimFillers(QString pattern)
{
    while (!pattern.isEmpty() && isFiller(pattern.front()))
        pattern.remove(0, 1);
    while (!pattern.isEmpty() && isFiller(pattern.back()))
        pattern.chop(1);
    return pattern;
}

QString withFourDigitYear(const QString& pattern)
{
    return replaceFieldRuns(
        pattern, QLatin1Char('y'), [](qsizetype) { return QStringLiteral("yyyy"); });
}

QString withoutTimeZone(const QString& pattern)
{
    QString withoutZone =
        replaceFieldRuns(pattern, QLatin1Char('t'), [](qsizetype) { return QString(); });
    withoutZone.remove(QStringLiteral("()"));
    withoutZone.remove(QStringLiteral("[]"));
    return trimFillers(withoutZone);
}

Formats formatsOf(const QLocale& locale)
{
    if (locale == QLocale::c())
        return neutralFormats();
    return {withFourDigitYear(locale.dateFormat(QLocale::ShortFormat)),
        withoutTimeZone(locale.timeFormat(QLocale::LongFormat))};
}

QString localeNameFromEnvironment()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// Names are always the C locale's, so a text reads back whatever the locale of the moment.
const QLocale& patternLocale()
{
    static const QLocale kCLocale = QLocale::c();
    return kCLocale;
}

// The day a time alone belongs to.
QDate dayZero()
{
    return QDate(1899, 12, 30);
}

// Qt 6.8's locale data has a narrow no-break space (U+202F) where Qt 6.4's has a blank (before
// AM and PM, for one), and no-break spaces are in some patterns of either. Qt 6.8 reads any of
// them where its pattern has one; Qt 6.4 only the very character. So that the settings file of
// one build reads in the other, a failed read is tried once more with every such space a blank.
QString withPlainBlanks(QString text)
{
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// Two-letter day, month and hour fields relaxed to one letter: Qt then reads one digit or two,
// as a person writes them ("1.2.2020 9:05:00").
QString withOneDigitFields(QString pattern)
{
    for (const QChar letter :
        {QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('H'), QLatin1Char('h')})
        pattern = replaceFieldRuns(pattern, letter,
            [letter](qsizetype run) { return run == 2 ? QString(letter) : QString(run, letter); });
    return pattern;
}

// The time pattern without its seconds and the one separator before them ("H:mm:ss" gives
// "H:mm"); empty when the pattern has no such field.
QString withoutSeconds(const QString& pattern)
{
    const qsizetype seconds = pattern.indexOf(QStringLiteral("ss"));
    if (seconds < 2 || (pattern.at(seconds - 1) != u':' && pattern.at(seconds - 1) != u'.')
        || pattern.mid(seconds, 3) == QStringLiteral("sss"))
        return {};
    return pattern.left(seconds - 1) + pattern.mid(seconds + 2);
}

QStringList handWrittenDates(const QString& shortDate)
{
    return {withOneDigitFields(shortDate)};
}

QStringList handWrittenTimes(const QString& longTime)
{
    QStringList times = {withOneDigitFields(longTime)};
    const QString noSeconds = withoutSeconds(times.first());
    if (!noSeconds.isEmpty())
        times.append(noSeconds);
    return times;
}

// The forms written under the locales the program is most often met with, in both releases of
// Qt's locale data: ru_RU, de_DE and the like (dd.MM.yyyy), C, POSIX and ISO (yyyy-MM-dd), en_US
// (M/d/yyyy h:mm:ss AP; the newer data's narrow no-break space reads as the blank), en_GB, fr_FR
// and the like (dd/MM/yyyy), ja_JP and zh_CN (yyyy/MM/dd, yyyy/M/d). They come first, so that a
// text two of them read (1/2/2010) takes the commoner meaning.
const QStringList& wellKnownDates()
{
    static const QStringList kDates = {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("M/d/yyyy"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy/MM/dd"),
        QStringLiteral("yyyy/M/d")};
    return kDates;
}

const QStringList& wellKnownTimes()
{
    static const QStringList kTimes = {QStringLiteral("HH:mm:ss"), QStringLiteral("h:mm:ss AP")};
    return kTimes;
}

void appendNew(QStringList& list, const QStringList& more)
{
    for (const QString& item : more)
        if (!list.contains(item))
            list.append(item);
}

// What the program writes under any locale it can meet: the well-known forms, then the short
// date and long time patterns of every locale in Qt's data, each also as a person writes it. Made
// once: the data does not change while the program runs.
struct OtherLocaleForms {
    QStringList dates;
    QStringList times;
};

const OtherLocaleForms& otherLocaleForms()
{
    static const OtherLocaleForms kForms = [] {
        OtherLocaleForms forms;
        for (const QString& date : wellKnownDates())
            appendNew(forms.dates, handWrittenDates(date));
        for (const QString& time : wellKnownTimes())
            appendNew(forms.times, handWrittenTimes(time));
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const Formats formats = formatsOf(locale);
            appendNew(forms.dates, handWrittenDates(formats.shortDate));
            appendNew(forms.times, {withOneDigitFields(formats.longTime)});
        }
        return forms;
    }();
    return kForms;
}

// The first pattern that reads the text, as written or with its narrow no-break spaces taken as
// blanks; read(locale, text, pattern) is one of QLocale's readers.
template <typename Read>
auto readWith(const QString& text, const QStringList& patterns, Read read)
    -> std::optional<decltype(read(patternLocale(), text, text))>
{
    for (const QString& pattern : patterns) {
        auto value = read(patternLocale(), text, pattern);
        if (!value.isValid())
            value = read(patternLocale(), withPlainBlanks(text), withPlainBlanks(pattern));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

std::optional<QDate> readDate(const QString& text, const QStringList& patterns)
{
    return readWith(text, patterns, [](const QLocale& locale, const QString& t, const QString& p) {
        return locale.toDate(t, p);
    });
}

std::optional<QTime> readTime(const QString& text, const QStringList& patterns)
{
    return readWith(text, patterns, [](const QLocale& locale, const QString& t, const QString& p) {
        return locale.toTime(t, p);
    });
}

// A date alone, a date, one blank and a time, or a time alone.
std::optional<QDateTime> parseWithPatterns(
    const QString& text, const QStringList& dates, const QStringList& times)
{
    if (text.isEmpty())
        return std::nullopt;
    if (const auto date = readDate(text, dates))
        return wallClock(*date, QTime(0, 0));

    // Either format may hold blanks itself, so every blank is tried as the one between them.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const auto date = readDate(text.left(blank), dates);
        const auto time = date ? readTime(text.mid(blank + 1), times) : std::nullopt;
        if (date && time)
            return wallClock(*date, *time);
    }

    if (const auto time = readTime(text, times))
        return wallClock(dayZero(), *time);
    return std::nullopt;
}

} // namespace

QDateTime wallClock(const QDate& date, const QTime& time)
{
    // Qt 6.5 gave QTimeZone a cheap UTC of its own; Qt 6.8 deprecates the Qt::TimeSpec forms.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone::UTC);
#else
    return QDateTime(date, time, Qt::UTC);
#endif
}

Formats currentFormats()
{
    return formatsFor(localeNameFromEnvironment());
}

Formats formatsFor(const QString& localeName)
{
    if (localeName.isEmpty())
        return neutralFormats();
    return formatsOf(QLocale(localeName));
}

QString dateTimeText(const QDateTime& value, const Formats& formats)
{
    const QString date = dateText(value.date(), formats);
    const QTime time = value.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') + timeText(time, formats);
}

QString dateText(const QDate& date, const Formats& formats)
{
    return patternLocale().toString(date, formats.shortDate);
}

QString timeText(const QTime& time, const Formats& formats)
{
    return patternLocale().toString(time, formats.longTime);
}

std::optional<QDateTime> parseDateTimeText(const QString& text, const Formats& formats)
{
    const QString trimmed = text.trimmed();
    if (const auto value = parseWithPatterns(
            trimmed, handWrittenDates(formats.shortDate), handWrittenTimes(formats.longTime)))
        return value;

    // Only when the regional formats of the moment fail: the file may come from another locale.
    QStringList dates = handWrittenDates(formats.shortDate);
    QStringList times = handWrittenTimes(formats.longTime);
    appendNew(dates, otherLocaleForms().dates);
    appendNew(times, otherLocaleForms().times);
    return parseWithPatterns(trimmed, dates, times);
}

} // namespace regional
