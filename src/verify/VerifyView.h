#pragma once

#include <QString>

// What a verify shows and asks while it runs: one line per step, and whether the user (or the
// system) has asked the program to stop.
class VerifyView {
public:
    virtual ~VerifyView() = default;

    virtual void appendLog(const QString& line) = 0;
    // How often the program has been asked to stop (SIGINT, SIGTERM) so far. Lets pending events
    // in first, so a signal that came meanwhile counts.
    virtual int stopRequests() = 0;
};
