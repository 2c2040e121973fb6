/*
 * Stands in for the window where settings are loaded or saved, with plain values instead of
 * widgets. The setters write into one Controls value that a test can fill beforehand or compare as
 * a whole afterwards, starting from the design values. The log is a single string, and messages
 * are recorded together with the log as it stood when they were shown.
 */
#pragma once

#include "settings/SettingsView.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <ostream>

// Date-time values as the window holds them: wall-clock readings that no time zone moves.
inline QDateTime wallClock(const QDate& date, const QTime& time)
{
    // UTC has no daylight saving, so every reading exists exactly once; in local time an hour
    // skipped in spring would be shifted.
    return QDateTime(date, time, Qt::UTC);
}

// The seven controls the settings file touches.
struct Controls {
    // The order of the fields matters: designControls() fills them by position, and swapping the
    // two bools would still compile.
    QString server;
    QString database;
    QDateTime dailyTime;
    QDateTime interval;
    bool dailySelected = false;
    bool intervalSelected = false;
    QString folder;

    // QDateTime compares moments, not readings: 22:00 local time equals 22:00 UTC only where the
    // offset is zero. Expected times should therefore come from wallClock(). A null QString equals
    // an empty one here.
    bool operator==(const Controls& o) const
    {
        return server == o.server && database == o.database && dailyTime == o.dailyTime
            && interval == o.interval && dailySelected == o.dailySelected
            && intervalSelected == o.intervalSelected && folder == o.folder;
    }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Controls. The design daily time prints as 2009-04-23T22:00:00Z, and the bools
// as 0 or 1.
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
    return {QStringLiteral("localhost"),
            QStringLiteral("BASE.GDB"),
            wallClock(QDate(2009, 4, 23), QTime(22, 0)),
            wallClock(QDate(2009, 4, 23), QTime(12, 0)),
            true,
            false,
            QStringLiteral("c:\\")};
}

// The two radio buttons are kept apart on purpose: the loading has to set both of them.
class FakeSettingsView : public SettingsView {
public:
    // Daily starts out selected, so a load of interval mode that forgot setDailySelected(false)
    // would leave both flags true and be noticed.
    Controls controls = designControls();
    QString log;
    QStringList messages;
    QStringList logWhileMessageShown;

    QString logText() const override { return log; }
    void setLogText(const QString& text) override { log = text; }
    void clearLog() override { log.clear(); }
    // Each line gets its own CR LF, so "a" and then "b" give "a\r\nb\r\n". setLogText() adds
    // nothing to its text.
    void appendLog(const QString& line) override { log += line + QStringLiteral("\r\n"); }

    QString serverName() const override { return controls.server; }
    void setServerName(const QString& name) override { controls.server = name; }
    QString databaseFile() const override { return controls.database; }
    void setDatabaseFile(const QString& file) override { controls.database = file; }
    QDateTime dailyTime() const override { return controls.dailyTime; }
    void setDailyTime(const QDateTime& value) override { controls.dailyTime = value; }
    QDateTime interval() const override { return controls.interval; }
    void setInterval(const QDateTime& value) override { controls.interval = value; }
    bool dailySelected() const override { return controls.dailySelected; }
    void setDailySelected(bool selected) override { controls.dailySelected = selected; }
    bool intervalSelected() const override { return controls.intervalSelected; }
    void setIntervalSelected(bool selected) override { controls.intervalSelected = selected; }
    QString backupFolder() const override { return controls.folder; }
    void setBackupFolder(const QString& folder) override { controls.folder = folder; }

    // Both lists grow together: entry i of logWhileMessageShown is the log during message i, which
    // shows whether the log was filled or cleared before or after the box.
    void message(const QString& text) override
    {
        messages << text;
        logWhileMessageShown << log;
    }
};
