#pragma once

#include "backup/BackupNameRecord.h"
#include "backup/BackupView.h"
#include "common/Clock.h"
#include "common/Connection.h"
#include "common/DateTimeText.h"
#include "firebird/Service.h"
#include "firebird/StreamingService.h"

#include <QDateTime>
#include <QString>

// The backup file the server is asked to write: the folder as typed, with a separator of the
// server's kind added where it does not end in one ("d:\backup" gets "\", "/srv/copies" gets
// "/"), "back_up", the date in the short date format with ":" and "." turned into "-", blanks
// into "_" and every other character a file name cannot hold ("/" of a month/day/year date, NUL,
// ...) into "-", then "_<hour>-<minute>.gbk" without leading zeros. The folder is not empty: a
// run refuses an empty one before it names a file.
// The folder with its final separator, "\\" for a Windows form (a drive letter or backslashes),
// else "/": joined straight to a file name, a folder without it would put the file into the
// folder above, under a name that begins with the folder's own.
QString withFinalSeparator(const QString& folder);

QString backupFileName(
    const QString& folder, const QDateTime& now, const regional::Formats& formats);

// One backup of a database on a server into a new, time-stamped file in a folder on that
// server, with the server's output copied into the activity log.
class BackupRun {
public:
    BackupRun(fb::Service& service, BackupView& view, const Clock& clock,
        regional::FormatsSource formats = regional::currentFormats,
        BackupNameRecord names = BackupNameRecord());
    // The same run with the backup streamed to this machine: the backup folder given to run is
    // a folder here, which must exist, and the file is written there (LocalBackupFile.h) under
    // the name the record gives, as the server would have named it. The server writes nothing
    // to its own disk. The server's output is the stream itself, so the log has the banners and
    // the saved line only, with the local path. A stream the server breaks, a file that cannot
    // be written or that is not a whole backup, and a stop requested while the bytes come
    // escape as a failure with its text, and the name is given back.
    struct StreamedHere {};
    BackupRun(StreamedHere, fb::StreamingService& service, BackupView& view, const Clock& clock,
        regional::FormatsSource formats = regional::currentFormats,
        BackupNameRecord names = BackupNameRecord());

    // The file name is reserved in the record of names before anything is sent, and held until
    // the run ends: a name another database used gets a suffix, and a run of the same database
    // waits until the one writing that file has ended. A refused attach or start gives the name
    // back. A record that cannot be kept escapes before the service is attached.
    //
    // An empty backup folder (or one of blanks only) is refused before anything is sent: one
    // log line says so, and the server, which would write the file into its own working folder,
    // is not asked. A refused attach or start is reported in the log only (and its reason to the
    // view's startRefused). A failure while reading the server's output escapes (for the general
    // error handler), after the service has been detached and the busy cursor ended; the lines that
    // say the file was saved are then not written. True when the run got as far as the line
    // " фаил сохранен на ".
    //
    // A stop requested through the view before the service is attached sends nothing: run gives
    // the name back, logs nothing and returns false, and stoppedBeforeStart() says so.
    bool run(const Connection& connection, const QString& backupFolder);
    bool stoppedBeforeStart() const { return m_stoppedBeforeStart; }
    // The file the last run asked the server to write; empty before the first run.
    const QString& backupFile() const { return m_backupFile; }

private:
    bool started(const QString& databaseName, const QString& backupFile);
    void copyOutputToLog();
    void streamInto(const QString& backupFile);
    void appendStamped(const QString& text);
    QString stamp() const;

    fb::Service& m_service;
    fb::StreamingService* m_streaming = nullptr;
    BackupView& m_view;
    const Clock& m_clock;
    regional::FormatsSource m_formats;
    BackupNameRecord m_names;
    QString m_backupFile;
    bool m_stoppedBeforeStart = false;
};
