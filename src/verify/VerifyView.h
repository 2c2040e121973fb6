#pragma once

#include <QString>

// What a verify shows and asks while it runs: one line per step, and whether the user (or the
// system) has asked the program to stop.
class VerifyView {
public:
    virtual ~VerifyView() = default;

    virtual void appendLog(const QString& line) = 0;
    // Whether the program has been asked to stop (SIGTERM, SIGINT, SIGHUP). The program ends by
    // itself at the second request, so the job acts on the first: it lets the server end the
    // step under way, asks for no further step and drops the scratch database.
    virtual bool stopRequested() = 0;
};
