/*
 * Forwards verify lines to tellLine and stop queries to RunStops, through references whose objects
 * must outlive the view.
 */
#include "cli/ConsoleVerifyView.h"

#include "cli/Console.h"
#include "cli/RunStops.h"
#include "common/ActivityJournal.h"

ConsoleVerifyView::ConsoleVerifyView(ActivityJournal& journal, const RunStops& stops)
    : m_journal(journal)
    , m_stops(stops)
{
}

void ConsoleVerifyView::appendLog(const QString& line)
{
    tellLine(m_journal, line);
}

bool ConsoleVerifyView::stopRequested()
{
    return m_stops.requested();
}
