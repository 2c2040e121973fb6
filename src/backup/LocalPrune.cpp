/*
 * Removes one database's backups that a keep policy does not hold on to. Recorded names are
 * narrowed to finished files that exist, decideKeeping judges them, and each decision is then
 * told, and carried out unless this is a dry run. Failed removals are gathered for the caller
 * without stopping the loop.
 */
#include "backup/LocalPrune.h"

#include "common/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

QStringList pruneLocalBackups(const LocalPrune& prune,
    const std::function<void(const QString& line)>& tell, const BackupNameRecord& names,
    const QTimeZone& zone)
{
    QList<MadeBackup> backups;
    for (const RecordedBackupName& name :
        names.namesUsedIn(prune.folder, prune.serverName, prune.databaseName)) {
        // Left out before the decision, so an unfinished file takes no place in the policy's
        // counts.
        if (name.beingWritten) {
            tell(QStringLiteral("keep %1: a run is writing it").arg(name.file));
            continue;
        }
        // A file here is dated by its own time, the end of its stream: the record's time is that
        // of the name's last use, which a second run of the same minute moves on.
        const QFileInfo file(name.file);
        // A recorded name whose file is gone is passed over silently and uses up no count either.
        if (file.isFile())
            backups.append({name.file, file.lastModified(), name.verifyPassed.isValid()});
    }
    QStringList failed;
    for (const KeepDecision& decision :
        decideKeeping(backups, prune.justMade, prune.policy, zone)) {
        if (decision.keep) {
            tell(QStringLiteral("keep %1: %2")
                     .arg(decision.fileName, decision.reasons.join(QStringLiteral(", "))));
            continue;
        }
        if (prune.dryRun) {
            tell(QStringLiteral("would remove %1: kept by no rule of the policy")
                     .arg(decision.fileName));
            continue;
        }
        if (std::remove(QFile::encodeName(decision.fileName).constData()) != 0) {
            // Saved before the string building, which may change errno.
            const int reason = errno;
            failed << QStringLiteral("cannot remove %1: %2")
                          .arg(decision.fileName, systemErrorText(reason));
            tell(failed.last());
            continue;
        }
        // Forgotten only once the file is gone; after a failed removal the name stays recorded, so
        // a later prune can try again.
        names.forget(decision.fileName, prune.serverName, prune.databaseName);
        tell(QStringLiteral("removed %1: kept by no rule of the policy").arg(decision.fileName));
    }
    return failed;
}
