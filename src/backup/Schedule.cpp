#include "backup/Schedule.h"

#include <algorithm>
#include <utility>

namespace {

// Adds one the way the 32-bit counter of the window always did: past the largest value it goes
// on from the smallest, rather than being undefined.
qint32 wrappingIncrement(qint32 value)
{
    return static_cast<qint32>(static_cast<quint32>(value) + 1u);
}

// The whole seconds since the epoch of an instant, rounded down also before the epoch.
qint64 wholeSecond(const QDateTime& instant)
{
    const qint64 msecs = instant.toMSecsSinceEpoch();
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

// Whether the time format tells one second from the next.
bool showsSeconds(const regional::Formats& formats)
{
    return regional::timeText(QTime(0, 0, 0), formats)
        != regional::timeText(QTime(0, 0, 1), formats);
}

// A gap of two days holds every time of day, whatever clock change fell in it, so a longer gap
// is looked at only over its last two days (and starts at most one run all the same).
constexpr qint64 kLongestLook = 2 * 24 * 3600;

} // namespace

int SecondsOfDay(const QDateTime& value)
{
    // QTime already holds whole milliseconds, so only the dropping is left to do.
    return value.time().msecsSinceStartOfDay() / 1000;
}

Schedule::Schedule(ScheduleView& view, const Clock& clock, std::function<void()> startBackup,
    regional::FormatsSource formats)
    : m_view(view)
    , m_clock(clock)
    , m_startBackup(std::move(startBackup))
    , m_formats(std::move(formats))
{
}

void Schedule::tick()
{
    const QDateTime now = m_clock.now();
    m_tickCounter = wrappingIncrement(m_tickCounter);
    const int intervalSeconds = SecondsOfDay(m_view.interval());
    m_view.setCaption(
        QString::number(m_tickCounter) + QStringLiteral("//") + QString::number(intervalSeconds));

    const bool dailyDue = m_view.dailySelected() && dailyTimeReached(now);
    // Taken before the run: the seconds the run holds the thread are the next tick's to look at.
    m_previousTick = now;
    if (dailyDue)
        m_startBackup();

    if (m_view.intervalSelected() && intervalSeconds < m_tickCounter) {
        // Reset first: a run that fails still counts as the one this interval was for.
        m_tickCounter = 0;
        m_startBackup();
    }
}

qint32 Schedule::tickCounter() const
{
    return m_tickCounter;
}

// The texts are compared, not the times: with a format that leaves out the seconds, the whole
// minute matches, and every tick in it starts a run as it always did.
bool Schedule::dailyTimeReached(const QDateTime& now) const
{
    const regional::Formats formats = m_formats();
    const QString dailyText = regional::timeText(m_view.dailyTime().time(), formats);
    const qint64 nowSecond = wholeSecond(now);
    qint64 firstSecond = nowSecond;
    if (m_previousTick.isValid() && showsSeconds(formats)) {
        const qint64 previousSecond = wholeSecond(m_previousTick);
        // A clock that went back leaves this tick's own second alone.
        if (previousSecond <= nowSecond)
            firstSecond = std::max(previousSecond + 1, nowSecond - kLongestLook + 1);
    }
    for (qint64 second = firstSecond; second <= nowSecond; ++second) {
        // Each second is an instant on the time line; its text is the local wall time then,
        // so a skipped hour has no text at all and a repeated one comes twice.
        const QDateTime instant = now.addMSecs((second - nowSecond) * 1000);
        if (regional::timeText(instant.time(), formats) == dailyText)
            return true;
    }
    return false;
}
