/*
 * Forwards what an operation asks of its view to the one window, whose controls it reads directly.
 * It holds only a reference, so the window must outlive it.
 */
#include "app/WindowViews.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>

WindowViews::WindowViews(TF_Backup& window)
    : m_window(window)
{
}

bool WindowViews::dailySelected() const
{
    return m_window.m_dailyRadio->isChecked();
}
bool WindowViews::intervalSelected() const
{
    return m_window.m_intervalRadio->isChecked();
}
QDateTime WindowViews::dailyTime() const
{
    // A full UTC date and time: the picker's stored date with the time now shown, 2009-04-23 22:00
    // until either changes.
    return m_window.m_dailyTimePicker->value();
}
QDateTime WindowViews::interval() const
{
    return m_window.m_intervalPicker->value();
}

void WindowViews::setCaption(const QString& caption)
{
    m_window.setWindowTitle(caption);
}
void WindowViews::appendLog(const QString& line)
{
    m_window.appendLog(line);
}

// The window shows only its own line for a refused start; the reason is for the journal.
void WindowViews::startRefused(const QString& reason)
{
    m_window.noteInJournal(reason);
}

void WindowViews::beginBusy()
{
    m_window.runBegins();
    // Qt stacks override cursors, so each call needs its own endBusy, or the wait cursor stays on.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WindowViews::endBusy()
{
    QGuiApplication::restoreOverrideCursor();
    m_window.runEnds();
}

void WindowViews::message(const QString& text)
{
    m_window.dialogs().message(&m_window, text);
}

bool WindowViews::confirmWarning(const QString& text)
{
    return m_window.dialogs().confirmWarning(&m_window, text, false);
}

bool WindowViews::askWarning(const QString& text)
{
    return m_window.dialogs().confirmWarning(&m_window, text, true);
}

void WindowViews::setRestoreEnabled(bool enabled)
{
    m_window.m_restoreButton->setEnabled(enabled);
}
void WindowViews::processEvents()
{
    // Handlers of pending events run before this returns, so the window's state may change in the
    // middle of the caller's work.
    QCoreApplication::processEvents();
}
