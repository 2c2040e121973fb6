#include "app/TimePicker.h"

#include "common/DateTimeText.h"

#include <QKeyEvent>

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

// Qt's editor would spend Tab on moving between its fields first.
bool TimePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

// The first and the last field stay selected at the ends; Qt's editor would move the text
// cursor by one character instead.
void TimePicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) {
        QTimeEdit::keyPressEvent(event);
        return;
    }
    const int index = qBound(0, currentSectionIndex() + step, sectionCount() - 1);
    setCurrentSectionIndex(index);
    setSelectedSection(sectionAt(index));
    event->accept();
}
