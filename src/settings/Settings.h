#pragma once

#include <QDateTime>
#include <QString>

// Which schedule starts backups: once a day at the daily time, or again after every interval.
enum class ScheduleMode { None, Daily, Interval };

// The six lines of a settings file as values: what the window's fields hold from a start to a
// close, and what a run without a window works from.
struct Settings {
    QString server; // as the server field has it: a host, or a host and a port
    QString database; // the database file on that server
    QDateTime dailyTime; // a whole date and time; the schedule looks at its time of day
    QDateTime interval; // the same; its hours, minutes and seconds are the interval
    ScheduleMode schedule = ScheduleMode::None;
    QString backupFolder; // the server's folder the backup files go to

    bool operator==(const Settings& other) const
    {
        return server == other.server && database == other.database && dailyTime == other.dailyTime
            && interval == other.interval && schedule == other.schedule
            && backupFolder == other.backupFolder;
    }
    bool operator!=(const Settings& other) const { return !(*this == other); }
};
