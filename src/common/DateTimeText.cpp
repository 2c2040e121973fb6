#include "common/DateTimeText.h"

#include <QLocale>

namespace regional {
namespace {

// A function, not an object: other files' static values may ask for formats before this
// file's statics exist.
Formats neutralFormats()
{
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
}

// Replaces every run of `letter` outside quoted literal text by `replacement`.
QString replaceFieldRuns(const QString& pattern, QChar letter, const QString& replacement)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == letter) {
            while (i < pattern.size() && pattern.at(i) == letter)
                ++i;
            result += replacement;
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
    return replaceFieldRuns(pattern, QLatin1Char('y'), QStringLiteral("yyyy"));
}

QString withoutTimeZone(const QString& pattern)
{
    QString withoutZone = replaceFieldRuns(pattern, QLatin1Char('t'), QString());
    withoutZone.remove(QStringLiteral("()"));
    withoutZone.remove(QStringLiteral("[]"));
    return trimFillers(withoutZone);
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

QDateTime wallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

Formats currentFormats()
{
    return formatsFor(localeNameFromEnvironment());
}

Formats formatsFor(const QString& localeName)
{
    if (localeName.isEmpty())
        return neutralFormats();
    const QLocale locale(localeName);
    if (locale == QLocale::c())
        return neutralFormats();
    return {withFourDigitYear(locale.dateFormat(QLocale::ShortFormat)),
            withoutTimeZone(locale.timeFormat(QLocale::LongFormat))};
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
    if (text.isEmpty())
        return std::nullopt;
    const QLocale& locale = patternLocale();

    const QDate dateAlone = locale.toDate(text, formats.shortDate);
    if (dateAlone.isValid())
        return wallClock(dateAlone, QTime(0, 0));

    // Either format may hold blanks itself, so every blank is tried as the one between them.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const QDate date = locale.toDate(text.left(blank), formats.shortDate);
        const QTime time = locale.toTime(text.mid(blank + 1), formats.longTime);
        if (date.isValid() && time.isValid())
            return wallClock(date, time);
    }

    const QTime timeAlone = locale.toTime(text, formats.longTime);
    if (timeAlone.isValid())
        return wallClock(dayZero(), timeAlone);
    return std::nullopt;
}

} // namespace regional
