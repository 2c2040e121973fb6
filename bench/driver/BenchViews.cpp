/*
 * Log lines and boxes are kept in arrival order, which the driver's success checks for restore and
 * indexes need.
 */
#include "BenchViews.h"

#include <QCoreApplication>

void BenchView::appendLog(const QString& line)
{
    m_log << line;
}

void BenchView::message(const QString& text)
{
    m_messages << text;
}

bool BenchView::confirmWarning(const QString&)
{
    return true;
}

bool BenchView::askWarning(const QString&)
{
    return true;
}

void BenchView::processEvents()
{
    QCoreApplication::processEvents();
}
