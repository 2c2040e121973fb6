#pragma once

#include "gbk/BackupContents.h"
#include "verify/ScratchCheck.h"

#include <QString>

#include <map>
#include <set>
#include <string>

// What the restored database says of itself: its shutdown mode (MON$DATABASE.MON$SHUTDOWN_MODE:
// 0 online, 1 multi-user, 2 single-user, 3 full shutdown), whether each index is active
// (RDB$INDEX_INACTIVE 0 or NULL; a restore sets 1 for an index it could not build, 3 while an
// index waits for its deferred activation) and its tables and views. Names are UTF-8, without
// their padding.
struct RestoredDatabase {
    int shutdownMode = 0;
    std::map<std::string, bool> indexActive;
    std::set<std::string> relations;
};

// The restored database held against the backup: it is online, every index the backup holds as
// active is there and active (one backed up inactive may stay so), and every table and view of
// the backup is there. One line when all is well; a line of its own for each fault, naming the
// index or table. Without the backup's contents (the file could not be read here: `unknown`
// says why) only whether it is online is judged.
QVector<ScratchCheck::Finding> judgeRestored(const QString& scratch,
    const RestoredDatabase& restored, const BackupContents* backup, const QString& unknown);

// The check of every verify: it attaches to the scratch database on the server of the verify as
// any client does, over TCP with the verify's credentials, and reads what judgeRestored judges in
// one read-only transaction. An attach the server refuses is a failure of its own: a database no
// client can attach is no restored database.
class ScratchDatabaseCheck : public ScratchCheck {
public:
    ScratchDatabaseCheck(QString serverName, QString login, QString password);

    QVector<Finding> check(
        const QString& scratch, const std::optional<BackupFileVerdict>& structure) override;

private:
    QString m_serverName;
    QString m_login;
    QString m_password;
};
