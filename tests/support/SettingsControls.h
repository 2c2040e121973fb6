#pragma once

#include "common/DateTimeText.h"
#include "settings/Settings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <ostream>

// Date-time values as the window holds them: wall-clock readings that no time zone moves.
using regional::wallClock;

// The seven controls the settings file touches.
struct Controls {
    QString server;
    QString database;
    QDateTime dailyTime;
    QDateTime interval;
    bool dailySelected = false;
    bool intervalSelected = false;
    QString folder;

    bool operator==(const Controls& o) const
    {
        return server == o.server && database == o.database && dailyTime == o.dailyTime
            && interval == o.interval && dailySelected == o.dailySelected
            && intervalSelected == o.intervalSelected && folder == o.folder;
    }
};

inline void PrintTo(const Controls& c, std::ostream* os)
{
    *os << "{server \"" << c.server.toStdString() << "\", database \"" << c.database.toStdString()
        << "\", daily " << c.dailyTime.toString(Qt::ISODate).toStdString() << ", interval "
        << c.interval.toString(Qt::ISODate).toStdString() << ", RB_IN " << c.dailySelected
        << ", RB_ALL " << c.intervalSelected << ", folder \"" << c.folder.toStdString() << "\"}";
}

// The window as it comes from its design.
inline Controls designControls()
{
    return {QStringLiteral("localhost"), QStringLiteral("BASE.GDB"),
        wallClock(QDate(2009, 4, 23), QTime(22, 0)), wallClock(QDate(2009, 4, 23), QTime(12, 0)),
        true, false, QStringLiteral("c:\\")};
}

// The settings the controls hold. The window's radio buttons are one exclusive group; of two
// checked ones here, the daily one counts.
inline Settings settingsOf(const Controls& c)
{
    const ScheduleMode schedule = c.dailySelected ? ScheduleMode::Daily
        : c.intervalSelected                      ? ScheduleMode::Interval
                                                  : ScheduleMode::None;
    return {c.server, c.database, c.dailyTime, c.interval, schedule, c.folder};
}

inline Controls controlsOf(const Settings& s)
{
    return {s.server, s.database, s.dailyTime, s.interval, s.schedule == ScheduleMode::Daily,
        s.schedule == ScheduleMode::Interval, s.backupFolder};
}
