#pragma once

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "backup/ScheduleView.h"

#include <QDateTime>
#include <QtGlobal>
#include <functional>

// The time of day of a value as whole seconds, 0 to 86399: rounded to the millisecond, the
// milliseconds then dropped.
int SecondsOfDay(const QDateTime& value);

// Starts backup runs from the window's one-second timer, daily at a time of day or again and
// again after an interval, and shows the tick count in the title. It looks at the window and
// the clock afresh at every tick; the count is all it keeps.
class Schedule {
public:
    Schedule(ScheduleView& view, const Clock& clock, std::function<void()> startBackup,
             regional::FormatsSource formats = regional::currentFormats);

    // What escapes a backup run escapes here too; the count keeps its value.
    void tick();
    qint32 tickCounter() const;

private:
    bool dailyTimeReached() const;

    ScheduleView& m_view;
    const Clock& m_clock;
    std::function<void()> m_startBackup;
    regional::FormatsSource m_formats;
    qint32 m_tickCounter = 0;
};
