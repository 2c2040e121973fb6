#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeEdit>

// A time-of-day editor that still holds a whole date and time: the date is written to and read
// from the settings file although the user only ever sees and edits the time.
//
// Its keys are those of the designed picker: Left and Right select the hours, minutes or
// seconds, Up and Down change the selected one, and Tab leaves for the next control.
class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimePicker(QWidget* parent = nullptr);

    QDateTime value() const;
    void setValue(const QDateTime& value);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDate m_date;
};
