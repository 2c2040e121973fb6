#pragma once

#include "common/Clock.h"

#include <QDateTime>

#include <utility>

// A clock that shows whatever the test sets, and moves only when told to.
class ScriptedClock : public Clock {
public:
    explicit ScriptedClock(QDateTime start = {})
        : current(std::move(start))
    {
    }

    QDateTime now() const override { return current; }
    void advance(int seconds) { current = current.addSecs(seconds); }

    QDateTime current;
};
