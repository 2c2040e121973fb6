#pragma once

#include "backup/ScheduleView.h"
#include "common/Clock.h"
#include "common/DateTimeText.h"

#include <QDateTime>
#include <QtGlobal>

#include <functional>

// The time of day of a value as whole seconds, 0 to 86399: rounded to the millisecond, the
// milliseconds then dropped.
int SecondsOfDay(const QDateTime& value);

// Starts backup runs from the window's one-second timer, daily at a time of day or again and
// again after an interval, and shows the tick count in the title. It looks at the window and
// the clock afresh at every tick; the count and the instant of the last tick are all it keeps.
//
// The daily run starts once at a tick when the daily time's text equals the text of any whole
// second after the last tick's second up to this tick's own, in local time: a late tick (a
// run or a box held the thread, a busy machine, the clock stepped forward) no longer jumps
// over the chosen second. The first tick, a tick after the clock went back, and a time format
// without seconds look at this tick's own second alone.
class Schedule {
public:
    Schedule(ScheduleView& view, const Clock& clock, std::function<void()> startBackup,
        regional::FormatsSource formats = regional::currentFormats);

    // What escapes a backup run escapes here too; the count keeps its value.
    void tick();
    qint32 tickCounter() const;

private:
    bool dailyTimeReached(const QDateTime& now) const;

    ScheduleView& m_view;
    const Clock& m_clock;
    std::function<void()> m_startBackup;
    regional::FormatsSource m_formats;
    qint32 m_tickCounter = 0;
    QDateTime m_previousTick;
};
