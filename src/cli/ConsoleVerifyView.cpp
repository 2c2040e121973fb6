#include "cli/ConsoleVerifyView.h"

#include "cli/Console.h"

#include <QCoreApplication>

void ConsoleVerifyView::appendLog(const QString& line)
{
    printOut(line + QLatin1Char('\n'));
}

int ConsoleVerifyView::stopRequests()
{
    QCoreApplication::processEvents();
    return 0;
}
