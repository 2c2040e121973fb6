#include "app/TimePicker.h"

#include "common/DateTimeText.h"

#include <QTimeZone>

TimePicker::TimePicker(QWidget* parent)
    : QTimeEdit(parent)
{
    setDisplayFormat(regional::currentFormats().longTime);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    setTimeZone(QTimeZone::UTC);
#else
    setTimeSpec(Qt::UTC);
#endif
}

QDateTime TimePicker::value() const
{
    return regional::wallClock(m_date, time());
}

void TimePicker::setValue(const QDateTime& value)
{
    m_date = value.date();
    setTime(value.time());
}
