#include "backup/Schedule.h"

#include <utility>

namespace {

// Adds one the way the 32-bit counter of the window always did: past the largest value it goes
// on from the smallest, rather than being undefined.
qint32 wrappingIncrement(qint32 value)
{
    return static_cast<qint32>(static_cast<quint32>(value) + 1u);
}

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
    m_tickCounter = wrappingIncrement(m_tickCounter);
    const int intervalSeconds = SecondsOfDay(m_view.interval());
    m_view.setCaption(QString::number(m_tickCounter) + QStringLiteral("//")
                      + QString::number(intervalSeconds));

    if (m_view.dailySelected() && dailyTimeReached())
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
// minute matches.
bool Schedule::dailyTimeReached() const
{
    const regional::Formats formats = m_formats();
    return regional::timeText(m_view.dailyTime().time(), formats)
        == regional::timeText(m_clock.now().time(), formats);
}
