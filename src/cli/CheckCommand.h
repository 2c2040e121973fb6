#pragma once

#include "state/StateRecord.h"

#include <QString>

#include <optional>

// --check: the database of the settings file judged as a monitoring plugin, by the Nagios plugin
// guidelines that NRPE, Icinga and Zabbix follow: one line on standard output, "DBBACKUP <STATE>
// - <what>" and after a "|" the performance data (age of the last good backup, its size, age of
// the last passed verify), and the exit status of the state.
class CheckCommand {
public:
    enum State { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

    CheckCommand(StateRecord record, QString settingsPath, qint64 maxAgeSeconds,
        std::optional<qint64> maxVerifyAgeSeconds);

    // CRITICAL when the last run failed, no backup has saved its file or the last good one is
    // older than the most it may be; WARNING when the last passed verify is older than its most,
    // or there is none, when that is checked; UNKNOWN when no run is recorded yet or the settings
    // file or the record do not read; OK otherwise.
    State run() const;

private:
    StateRecord m_record;
    QString m_settingsPath;
    qint64 m_maxAgeSeconds;
    std::optional<qint64> m_maxVerifyAgeSeconds;
};
