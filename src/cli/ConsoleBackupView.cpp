#include "cli/ConsoleBackupView.h"

#include "cli/Console.h"
#include "cli/PlainSettings.h"
#include "cli/RunStops.h"
#include "common/ActivityJournal.h"

#include <utility>

ConsoleBackupView::ConsoleBackupView(const PlainSettings& settings, Credentials credentials,
                                     ActivityJournal& journal, const RunStops& stops)
    : m_settings(settings)
    , m_credentials(std::move(credentials))
    , m_journal(journal)
    , m_stops(stops)
{
}

QString ConsoleBackupView::serverName() const { return m_settings.serverName(); }
QString ConsoleBackupView::databaseFile() const { return m_settings.databaseFile(); }
QString ConsoleBackupView::backupFolder() const { return m_settings.backupFolder(); }
QString ConsoleBackupView::login() const { return m_credentials.login; }
QString ConsoleBackupView::password() const { return m_credentials.password; }

void ConsoleBackupView::setCaption(const QString&) {}

// The same text the window's log gets, line breaks of the line's own included: the line that
// names the saved file is followed by an empty line here too.
void ConsoleBackupView::appendLog(const QString& line)
{
    QString text = line + QStringLiteral("\r\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    printOut(text);
    m_lastLine = line.trimmed();
    m_journal.append(line);
}

void ConsoleBackupView::startRefused(const QString& reason)
{
    printError(errorLine(reason));
    m_refusal = reason;
    m_journal.append(reason);
}

bool ConsoleBackupView::stopRequested() const
{
    return m_stops.requested();
}
