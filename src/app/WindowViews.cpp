#include "app/WindowViews.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// In an exclusive group the checked button cannot simply be unchecked; a mode line that names
// neither mode must leave both unselected all the same.
void setRadioChecked(QRadioButton* button, bool checked)
{
    if (checked || !button->isChecked()) {
        button->setChecked(checked);
        return;
    }
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

WindowViews::WindowViews(TF_Backup& window)
    : m_window(window)
{
}

QString WindowViews::serverName() const { return m_window.m_serverEdit->text(); }
void WindowViews::setServerName(const QString& name) { m_window.m_serverEdit->setText(name); }
QString WindowViews::databaseFile() const { return m_window.m_databaseEdit->text(); }
void WindowViews::setDatabaseFile(const QString& file) { m_window.m_databaseEdit->setText(file); }
QString WindowViews::backupFolder() const { return m_window.m_backupFolderEdit->text(); }
void WindowViews::setBackupFolder(const QString& folder) { m_window.m_backupFolderEdit->setText(folder); }

bool WindowViews::dailySelected() const { return m_window.m_dailyRadio->isChecked(); }
void WindowViews::setDailySelected(bool selected) { setRadioChecked(m_window.m_dailyRadio, selected); }
bool WindowViews::intervalSelected() const { return m_window.m_intervalRadio->isChecked(); }
void WindowViews::setIntervalSelected(bool selected) { setRadioChecked(m_window.m_intervalRadio, selected); }
QDateTime WindowViews::dailyTime() const { return m_window.m_dailyTimePicker->value(); }
void WindowViews::setDailyTime(const QDateTime& value) { m_window.m_dailyTimePicker->setValue(value); }
QDateTime WindowViews::interval() const { return m_window.m_intervalPicker->value(); }
void WindowViews::setInterval(const QDateTime& value) { m_window.m_intervalPicker->setValue(value); }

void WindowViews::setCaption(const QString& caption) { m_window.setWindowTitle(caption); }
QString WindowViews::logText() const { return m_window.logText(); }
void WindowViews::setLogText(const QString& text) { m_window.setLogText(text); }
void WindowViews::clearLog() { m_window.m_logView->clear(); }
void WindowViews::appendLog(const QString& line) { m_window.appendLog(line); }

// The window shows only its own line for a refused start; the reason is for the journal.
void WindowViews::startRefused(const QString& reason) { m_window.noteInJournal(reason); }

void WindowViews::beginBusy()
{
    m_window.runBegins();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WindowViews::endBusy()
{
    QGuiApplication::restoreOverrideCursor();
    m_window.runEnds();
}

void WindowViews::message(const QString& text) { m_window.dialogs().message(&m_window, text); }

bool WindowViews::confirmWarning(const QString& text)
{
    return m_window.dialogs().confirmWarning(&m_window, text, false);
}

bool WindowViews::askWarning(const QString& text)
{
    return m_window.dialogs().confirmWarning(&m_window, text, true);
}

void WindowViews::setRestoreEnabled(bool enabled) { m_window.m_restoreButton->setEnabled(enabled); }
void WindowViews::processEvents() { QCoreApplication::processEvents(); }
