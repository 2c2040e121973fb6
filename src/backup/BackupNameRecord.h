#pragma once

#include "backup/FileLock.h"
#include "common/UserFolders.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// A backup file name taken for one run, with the lock that keeps every other run of this
// program from writing that file while this lives.
class BackupNameReservation {
public:
    const QString& fileName() const { return m_fileName; }

    // The server refused the backup before writing anything: the name was not used after all.
    // It is forgotten when this run was the first and only one to take it.
    void forgetUnused();

private:
    friend class BackupNameRecord;
    BackupNameReservation(QString fileName, QString choosingLockPath, QString recordPath,
        bool firstClaim, FileLock lock);

    QString m_fileName;
    QString m_choosingLockPath;
    QString m_recordPath;
    bool m_firstClaim;
    FileLock m_lock;
};

// A backup file name a run used, as the record keeps it.
struct RecordedBackupName {
    QString file; // as the run spelled it
    QDateTime lastUse; // when a run last took it
    bool beingWritten = false; // a run holds it now: the server may not have finished the file
    QDateTime verifyPassed; // when a verify of it last passed; invalid when none has
};

// Which backup file names this user's runs of this program on this machine (windows, command
// lines, threads) have used, and for which database each, so that a backup never lands on
// another database's backup. The server writes
// the file, maybe on another machine, so the file itself cannot be looked at: this record is
// what decides. It is one small file per name in <folder>/backup-names, each also the lock that
// runs writing that name take; <folder>/backup-names.lock guards the choosing.
//
// The designed name is kept when no run has used it, or only runs of the same database (the
// same server and database texts): a second backup of a database in one minute overwrites the
// first, as it always did, but only once the first has been written. Otherwise the name takes
// the first free suffix before ".gbk": "…_18-28_2.gbk", "…_18-28_3.gbk", … A name is
// forgotten 31 days after its last use.
//
// File names are compared with "\" taken as "/", the path cleaned and the letters case-folded,
// and without the server: names that might reach one file count as one, at worst costing a
// suffix that was not needed.
//
// A name of a file on this machine (a backup streamed here) is kept while its file is there,
// however old: a keep policy prunes only the files this record knows, and must know the oldest.
class BackupNameRecord {
public:
    // The user's one folder of coordination (userCoordinationFolder), whatever the environment.
    explicit BackupNameRecord(QString folder = userCoordinationFolder());

    // Takes a name for one run of the database on the server, waiting while another run of the
    // same database writes it. Throws Failure when the record cannot be kept.
    // fileIsHere: the file is on this machine, at that path.
    BackupNameReservation reserve(const QString& designedFile, const QString& serverName,
        const QString& databaseName, bool fileIsHere = false) const;

    // Notes that a verify of the file, a name the database on the server used, passed now; the
    // time of the name's last use stays. A name the record does not hold for that database is
    // left alone. Throws Failure when the record cannot be written.
    void recordVerifyPassed(
        const QString& file, const QString& serverName, const QString& databaseName) const;
    // Forgets the name of a file that was removed, unless a run holds it now.
    void forget(const QString& file, const QString& serverName, const QString& databaseName) const;

    // The names runs of the database on the server used for files of the folder (not of a
    // folder below it), in no order. The folder is compared as the names are, so "D:\Backup"
    // and "d:/backup/" are one. Names kept before the record held their spelling come back in
    // the compared form. Throws nothing: a record that cannot be read names nothing.
    QVector<RecordedBackupName> namesUsedIn(
        const QString& folder, const QString& serverName, const QString& databaseName) const;

private:
    QString namesFolder() const;
    QString choosingLockPath() const;
    QString recordPathOf(const QString& file) const;
    void forgetOldNames() const;

    QString m_folder;
};
