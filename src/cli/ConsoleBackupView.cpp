#include "cli/ConsoleBackupView.h"

#include "cli/Console.h"
#include "cli/RunStops.h"
#include "common/ActivityJournal.h"

ConsoleBackupView::ConsoleBackupView(ActivityJournal& journal, const RunStops& stops)
    : m_journal(journal)
    , m_stops(stops)
{
}

void ConsoleBackupView::setCaption(const QString&)
{
}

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

void ConsoleBackupView::appendOutputLine(const QString& stamp, const QString& line)
{
    if (!line.trimmed().isEmpty())
        appendLog(stamp + line);
}

void ConsoleBackupView::startRefused(const QString& reason)
{
    tellFailure(m_journal, reason);
    m_refusal = reason;
}

bool ConsoleBackupView::stopRequested() const
{
    return m_stops.requested();
}
