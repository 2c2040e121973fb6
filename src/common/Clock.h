#pragma once

#include <QDateTime>

// The local wall clock, behind an interface so the schedule and the file names can be tested
// with scripted times.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
