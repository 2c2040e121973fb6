#include "backup/BackupRun.h"

#include "common/BusyCursor.h"
#include "common/DatabasePath.h"
#include "common/ServerText.h"
#include "firebird/ParameterBlocks.h"

#include <exception>
#include <string>
#include <utility>

namespace {

const QString kStartFailedText = QStringLiteral(" ошибка бакапа!!!");
const QString kBeginsBanner =
    QStringLiteral(" ==================== Backup begins ====================");
const QString kEndsBanner =
    QStringLiteral(" =================== Backup ends =======================");
const QString kSavedText = QStringLiteral(" фаил сохранен на ");

// The server may run on Windows (the design folder is "c:\") or on a POSIX system, so a name
// must be one that both can hold: no control character (NUL included), no separator of either,
// none of the characters Windows reserves. Anything else, U+202F and other letters included,
// is a character a file name holds.
bool fileNameCannotHold(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f
        || QStringView(u"/\\<>\"|?*").contains(c);
}

} // namespace

QString backupFileName(const QString& folder, const QDateTime& now, const regional::Formats& formats)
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
    return (folder.isEmpty() ? QStringLiteral("c:\\") : folder) + QStringLiteral("back_up") + date
        + QLatin1Char('_') + QString::number(time.hour()) + QLatin1Char('-')
        + QString::number(time.minute()) + QStringLiteral(".gbk");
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

bool BackupRun::run()
{
    const BusyCursor busy(m_view);
    const QString databaseName = serverDatabasePath(m_view.databaseFile());
    const QString serverName = m_view.serverName();
    m_service.setServerName(toServerBytes(serverName));
    m_view.setCaption(databaseName + QStringLiteral("  ") + serverName);
    m_service.setProtocol(fb::Protocol::TCP);
    m_service.setParams(credentialLines(m_view.login(), m_view.password()));
    BackupNameReservation reservation = m_names.reserve(
        backupFileName(m_view.backupFolder(), m_clock.now(), m_formats()), serverName, databaseName);
    const QString& backupFile = reservation.fileName();
    m_backupFile = backupFile;
    // The reservation may have waited for another run of the same database to end.
    m_stoppedBeforeStart = m_view.stopRequested();
    if (m_stoppedBeforeStart) {
        reservation.forgetUnused();
        return false;
    }

    if (!started(databaseName, backupFile)) {
        appendStamped(kStartFailedText);
        m_service.detach();
        // Nothing reached the server's disk, so a corrected run of another server or database
        // text in this minute may still have the designed name.
        reservation.forgetUnused();
        return false;
    }

    appendStamped(kBeginsBanner);
    try {
        copyOutputToLog();
    } catch (...) {
        // The server could not finish (or its reply made no sense): the error goes on to the
        // general error handler, but the service must not stay attached, or every later run
        // would be refused before it begins.
        m_service.detach();
        throw;
    }
    m_service.detach();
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
        const std::string request = fb::blocks::backupRequest(toServerBytes(databaseName), toServerBytes(backupFile));
        m_service.attach();
        m_service.start(request);
        return true;
    } catch (const std::exception& refusal) {
        m_view.startRefused(QString::fromLocal8Bit(refusal.what()));
        return false;
    }
}

// The stamp is taken before each read, which waits for the server. The read that meets the
// end of the output gives an empty line, so the last log line is the stamp alone.
void BackupRun::copyOutputToLog()
{
    while (!m_service.eof()) {
        const QString readStarted = stamp();
        const std::string line = m_service.nextLine();
        m_view.appendLog(readStarted + fromServerBytes(line));
    }
}

void BackupRun::appendStamped(const QString& text)
{
    m_view.appendLog(stamp() + text);
}

QString BackupRun::stamp() const
{
    return regional::dateTimeText(m_clock.now(), m_formats());
}
