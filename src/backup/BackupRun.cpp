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

} // namespace

QString backupFileName(const QString& folder, const QDateTime& now, const regional::Formats& formats)
{
    QString date = regional::dateText(now.date(), formats);
    date.replace(QLatin1Char(':'), QLatin1Char('-'));
    date.replace(QLatin1Char('.'), QLatin1Char('-'));
    date.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QTime time = now.time();
    return (folder.isEmpty() ? QStringLiteral("c:\\") : folder) + QStringLiteral("back_up") + date
        + QLatin1Char('_') + QString::number(time.hour()) + QLatin1Char('-')
        + QString::number(time.minute()) + QStringLiteral(".gbk");
}

BackupRun::BackupRun(fb::Service& service, BackupView& view, const Clock& clock,
                     regional::FormatsSource formats)
    : m_service(service)
    , m_view(view)
    , m_clock(clock)
    , m_formats(std::move(formats))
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
    const QString backupFile = backupFileName(m_view.backupFolder(), m_clock.now(), m_formats());
    m_backupFile = backupFile;

    if (!started(databaseName, backupFile)) {
        appendStamped(kStartFailedText);
        m_service.detach();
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
