#include "cli/ConsoleVerifyView.h"

#include "cli/Console.h"
#include "common/ActivityJournal.h"
#include "common/TerminationSignals.h"

#include <QCoreApplication>

ConsoleVerifyView::ConsoleVerifyView(ActivityJournal& journal, TerminationSignals& terminationSignals)
    : m_journal(journal)
{
    QObject::connect(&terminationSignals, &TerminationSignals::received, [this](int) { ++m_stopRequests; });
}

void ConsoleVerifyView::appendLog(const QString& line)
{
    printOut(line + QLatin1Char('\n'));
    m_journal.append(line);
}

// The signals arrive through the event loop, which only runs here.
int ConsoleVerifyView::stopRequests()
{
    QCoreApplication::processEvents();
    return m_stopRequests;
}
