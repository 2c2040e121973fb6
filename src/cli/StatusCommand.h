#pragma once

#include "state/StateRecord.h"

#include <QString>

// --status: what the recorded runs of each database last did, as a table or, with --json, as
// one JSON document (its keys are listed in README and the manual page, and stay).
class StatusCommand {
public:
    // settingsPath: only the database of that settings file; empty for every database recorded.
    StatusCommand(StateRecord record, QString settingsPath, bool json);

    // 0; 1 when a record is there but does not read (named on standard error, the others still
    // shown); 2 when the settings file does not read (its reason on standard error).
    int run() const;

private:
    StateRecord m_record;
    QString m_settingsPath;
    bool m_json;
};
