#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeEdit>

// A time-of-day editor that still holds a whole date and time: the date is written to and read
// from the settings file although the user only ever sees and edits the time.
class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimePicker(QWidget* parent = nullptr);

    QDateTime value() const;
    void setValue(const QDateTime& value);

private:
    QDate m_date;
};
