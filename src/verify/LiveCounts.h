#pragma once

#include "verify/ScratchCheck.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

// Rows per table, by UTF-8 name.
using TableCounts = std::vector<std::pair<std::string, long long>>;

// The restored rows of each table beside the live database's, in the order of the tables'
// names: one line per table. Counts that lie more than `tolerancePercent` apart (measured
// against the larger of the two, so 0 and 0 agree and 0 and 5 are 100 % apart) fail, with both
// numbers; so does a table that only one of the two has: one dropped from the live database
// since the backup, or made since.
QVector<ScratchCheck::Finding> compareCounts(
    const TableCounts& restored, const TableCounts& live, double tolerancePercent);

// --compare-live: the tables of the scratch database counted, then those of the live database
// (the one the backup was made of, on the same server, with the same credentials), all of them
// in one read-only, read-committed transaction, so that the drill holds nothing on the live
// database for longer than its counts take and waits for no writer.
class LiveCountCheck : public ScratchCheck {
public:
    // liveDatabase: "<server>:<path>", as a client names the live database.
    LiveCountCheck(QString serverName, QString liveDatabase, QString login, QString password,
        double tolerancePercent);

    QVector<Finding> check(
        const QString& scratch, const std::optional<BackupFileVerdict>& structure) override;

private:
    QString m_serverName;
    QString m_liveDatabase;
    QString m_login;
    QString m_password;
    double m_tolerancePercent;
};
