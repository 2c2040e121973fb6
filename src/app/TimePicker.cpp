#include "app/TimePicker.h"

#include "common/DateTimeText.h"

TimePicker::TimePicker(QWidget* parent)
    : QTimeEdit(parent)
{
    setDisplayFormat(regional::currentFormats().longTime);
    setTimeSpec(Qt::UTC);
}

QDateTime TimePicker::value() const
{
    return QDateTime(m_date, time(), Qt::UTC);
}

void TimePicker::setValue(const QDateTime& value)
{
    m_date = value.date();
    setTime(value.time());
}
