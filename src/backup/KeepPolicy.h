#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// How many backups of a database to keep, as --keep-last, --keep-daily, --keep-weekly and
// --keep-monthly give them; 0 leaves a rule out.
struct KeepPolicy {
    int last = 0; // the newest backups
    int daily = 0; // the newest backup of each of the last days that have one
    int weekly = 0; // the same by ISO 8601 weeks, which begin on Monday and may span two years
    int monthly = 0; // the same by calendar months

    bool isEmpty() const { return last <= 0 && daily <= 0 && weekly <= 0 && monthly <= 0; }
};

// A backup file of one database that this program made.
struct MadeBackup {
    QString fileName;
    QDateTime madeAt;
    bool verifyPassed = false;
};

struct KeepDecision {
    QString fileName;
    bool keep = false;
    // Why it is kept, in this order: "just made", "newest verified", "last 2" (the second
    // newest), "daily 2026-12-29", "weekly 2026-W53", "monthly 2026-12"; or "no policy" when no
    // rule is given, which removes nothing. Empty for a file to remove.
    QStringList reasons;
};

// What the policy keeps of one database's backups, newest first (the same time: by file name,
// the greater first). Each rule counts on its own over all of them, as restic's do, so one file
// may be kept for several reasons. Days, weeks and months are those of the calendar in zone, so
// a change of the clocks neither splits nor merges a day. The file just made (empty when none
// was) and the newest backup whose verify passed are kept whatever the rules say.
QList<KeepDecision> decideKeeping(QList<MadeBackup> backups, const QString& justMade,
    const KeepPolicy& policy, const QTimeZone& zone);
