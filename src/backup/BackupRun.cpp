#include "backup/BackupRun.h"

#include "backup/LocalBackupFile.h"
#include "common/BusyCursor.h"
#include "common/DatabasePath.h"
#include "common/Failure.h"
#include "common/ServerText.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/Sessions.h"

#include <QFileInfo>

#include <string>
#include <utility>

namespace {

const QString kStartFailedText = QStringLiteral(" ошибка бакапа!!!");
const QString kBeginsBanner =
    QStringLiteral(" ==================== Backup begins ====================");
const QString kEndsBanner =
    QStringLiteral(" =================== Backup ends =======================");
const QString kSavedText = QStringLiteral(" фаил сохранен на ");
const QString kNoFolderText = QStringLiteral(" не указана папка для бакапа, бакап не начат");

// The server may run on Windows (the design folder is "c:\") or on a POSIX system, so a name
// must be one that both can hold: no control character (NUL included), no separator of either,
// none of the characters Windows reserves. Anything else, U+202F and other letters included,
// is a character a file name holds.
bool fileNameCannotHold(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\<>\"|?*").contains(c);
}

// A Windows server's folder: a drive letter ("d:\backup", "d:backup"), or a backslash in a path
// that does not begin with "/" ("\\host\share", "backup\daily"). On a POSIX server a backslash
// is a character of a name ("/srv/a\b").
bool isWindowsFolder(const QString& folder)
{
    const bool driveLetter = folder.size() >= 2 && folder.at(0).unicode() < 128
        && folder.at(0).isLetter() && folder.at(1) == QLatin1Char(':');
    return driveLetter
        || (!folder.startsWith(QLatin1Char('/')) && folder.contains(QLatin1Char('\\')));
}

} // namespace

QString withFinalSeparator(const QString& folder)
{
    const bool windows = isWindowsFolder(folder);
    if (folder.endsWith(QLatin1Char('/')) || (windows && folder.endsWith(QLatin1Char('\\'))))
        return folder;
    return folder + (windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

QString backupFileName(
    const QString& folder, const QDateTime& now, const regional::Formats& formats)
{
    QString date = regional::dateText(now.date(), formats);
    date.replace(QLatin1Char(':'), QLatin1Char('-'));
    date.replace(QLatin1Char('.'), QLatin1Char('-'));
    date.replace(QLatin1Char(' '), QLatin1Char('_'));
    for (QChar& c : date) {
        if (fileNameCannotHold(c))
            c = QLatin1Char('-');
    }
    const QTime time = now.time();
    return withFinalSeparator(folder) + QStringLiteral("back_up") + date + QLatin1Char('_')
        + QString::number(time.hour()) + QLatin1Char('-') + QString::number(time.minute())
        + QStringLiteral(".gbk");
}

BackupRun::BackupRun(fb::Service& service, BackupView& view, const Clock& clock,
    regional::FormatsSource formats, BackupNameRecord names)
    : m_service(service)
    , m_view(view)
    , m_clock(clock)
    , m_formats(std::move(formats))
    , m_names(std::move(names))
{
}

BackupRun::BackupRun(StreamedHere, fb::StreamingService& service, BackupView& view,
    const Clock& clock, regional::FormatsSource formats, BackupNameRecord names)
    : BackupRun(
        static_cast<fb::Service&>(service), view, clock, std::move(formats), std::move(names))
{
    m_streaming = &service;
}

bool BackupRun::run(const Connection& connection, const QString& backupFolder)
{
    const BusyCursor busy(m_view);
    const QString databaseName = serverDatabasePath(connection.database);
    const QString& serverName = connection.server;
    m_service.setServerName(toServerBytes(serverName));
    m_view.setCaption(databaseName + QStringLiteral("  ") + serverName);
    m_service.setProtocol(fb::Protocol::TCP);
    m_service.setParams(credentialLines(connection.login, connection.password));
    // The server would take the bare file name as one in its own working folder, readable by
    // whoever may read there.
    if (backupFolder.trimmed().isEmpty()) {
        m_backupFile.clear();
        appendStamped(kNoFolderText);
        return false;
    }
    BackupNameReservation reservation =
        m_names.reserve(backupFileName(backupFolder, m_clock.now(), m_formats()), serverName,
            databaseName, m_streaming != nullptr);
    const QString& backupFile = reservation.fileName();
    m_backupFile = backupFile;
    // The reservation may have waited for another run of the same database to end.
    m_stoppedBeforeStart = m_view.stopRequested();
    if (m_stoppedBeforeStart) {
        reservation.forgetUnused();
        return false;
    }

    // However the run ends from here, the service is detached first, then the name's reservation
    // and the busy cursor end: a server that cannot finish (or a reply that makes no sense)
    // escapes to the general error handler, and an attachment left behind would refuse every
    // later run.
    fb::ServiceSession session(m_service);
    if (!started(databaseName, backupFile)) {
        appendStamped(kStartFailedText);
        // Nothing reached the server's disk, so a corrected run of another server or database
        // text in this minute may still have the designed name.
        reservation.forgetUnused();
        return false;
    }

    appendStamped(kBeginsBanner);
    if (m_streaming) {
        try {
            streamInto(backupFile);
        } catch (...) {
            // The part file is gone: nothing ever had this name.
            reservation.forgetUnused();
            throw;
        }
    } else {
        copyOutputToLog();
    }
    session.end();
    appendStamped(kEndsBanner);
    appendStamped(kSavedText + backupFile + QStringLiteral("\r\n"));
    return true;
}

// The server's own description of a refusal is not logged; the log line says it all, and the
// view alone hears the reason. A value too long for its length field is refused by the block
// builders before anything is sent.
bool BackupRun::started(const QString& databaseName, const QString& backupFile)
{
    try {
        const std::string request = m_streaming
            ? fb::blocks::streamedBackupRequest(toServerBytes(databaseName))
            : fb::blocks::backupRequest(toServerBytes(databaseName), toServerBytes(backupFile));
        m_service.attach();
        m_service.start(request);
        return true;
    } catch (const fb::Error& refusal) {
        m_view.startRefused(failureText(refusal));
        return false;
    }
}

// The stamp is taken before each read, which waits for the server. The read that meets the
// end of the output gives an empty line, so the window's last log line is the stamp alone.
void BackupRun::copyOutputToLog()
{
    while (!m_service.eof()) {
        const QString readStarted = stamp();
        const std::string line = m_service.nextLine();
        m_view.appendOutputLine(readStarted, fromServerBytes(line));
    }
}

// Nothing lands on the server's disk, so a stop need not wait for the stream's end: it ends the
// stream, and with it the server's backup.
void BackupRun::streamInto(const QString& backupFile)
{
    LocalBackupFile file(QFileInfo(backupFile).absolutePath());
    fb::readBackupStream(*m_streaming, [&](std::string_view chunk) {
        if (m_view.stopRequested())
            throw Failure(
                QStringLiteral("the stream was stopped before its end: no backup file was saved"));
        file.append(chunk);
    });
    file.keepAs(backupFile);
}

void BackupRun::appendStamped(const QString& text)
{
    m_view.appendLog(stamp() + text);
}

QString BackupRun::stamp() const
{
    return regional::dateTimeText(m_clock.now(), m_formats());
}
