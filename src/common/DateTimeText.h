#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

// Dates and times as the user's regional settings write them. Values are wall-clock readings:
// the ones made here are in UTC so that no daylight-saving rule ever moves them.
namespace regional {

// A wall-clock reading: the date and time as given, in UTC.
QDateTime wallClock(const QDate& date, const QTime& time);

// Qt format patterns.
struct Formats {
    QString shortDate; // always with a four-digit year
    QString longTime; // without a time-zone field
};

// The formats of the process locale named by LC_ALL, else LC_TIME, else LANG, read anew at
// every call so that a change of the environment takes effect at once.
Formats currentFormats();
// Where an operation takes the formats of the moment from; currentFormats unless a test
// needs formats no locale has.
using FormatsSource = std::function<Formats()>;
// "C", "POSIX", an empty or unknown name give yyyy-MM-dd and HH:mm:ss.
Formats formatsFor(const QString& localeName);

// The date, then, unless hours, minutes and seconds are all zero, one blank and the time.
// Milliseconds are never shown.
QString dateTimeText(const QDateTime& value, const Formats& formats);
QString dateText(const QDate& date, const Formats& formats);
QString timeText(const QTime& time, const Formats& formats);

// Accepts a date alone (at 00:00:00), a date, one blank and a time, or a time alone (on
// 30 December 1899), in the given formats or as a person writes them: blanks around the text,
// one digit for the day, the month and the hour, a time without its seconds. When that fails,
// the forms the program writes under any other locale are tried as well, so that a file written
// under one locale reads under every other: dd.MM.yyyy, yyyy-MM-dd, M/d/yyyy, dd/MM/yyyy and the
// 24-hour and AM/PM times first, then the short date and long time of every locale in Qt's data.
// A date that two forms read differently (1/2/2010) takes the first one's meaning. Anything else,
// the empty text included, gives nothing.
std::optional<QDateTime> parseDateTimeText(const QString& text, const Formats& formats);

} // namespace regional
