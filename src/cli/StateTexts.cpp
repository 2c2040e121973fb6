/*
 * Words a state's database, times and sizes for people, using the C locale so that the output does
 * not vary with the user's.
 */
#include "cli/StateTexts.h"

#include "common/ActivityJournal.h"

#include <QLocale>

QString databaseText(const DatabaseState& state)
{
    return ActivityJournal::runOn(state.server, state.database);
}

QString localTimeText(const QDateTime& time)
{
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 ageSeconds(const QDateTime& time, const QDateTime& now)
{
    return now.toSecsSinceEpoch() - time.toSecsSinceEpoch();
}

QString sizeText(qint64 bytes)
{
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    double size = double(bytes) / 1024;
    int unit = 0;
    // Stops at TiB, the last entry of kUnits, however large the size. 41943040 bytes start as
    // 40960 KiB and become "40.0 MiB".
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return QLocale::c().toString(size, 'f', 1) + u' ' + QLatin1String(kUnits[unit]);
}
