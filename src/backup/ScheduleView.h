#pragma once

#include <QDateTime>
#include <QString>

// What the schedule reads from the main window at every tick.
class ScheduleView {
public:
    virtual ~ScheduleView() = default;

    virtual bool dailySelected() const = 0; // RB_IN
    virtual bool intervalSelected() const = 0; // RB_ALL
    virtual QDateTime dailyTime() const = 0; // DTP_IN, whole date and time
    virtual QDateTime interval() const = 0; // DTP_ALL, whole date and time
    virtual void setCaption(const QString& caption) = 0;
};
