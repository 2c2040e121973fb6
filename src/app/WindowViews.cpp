#include "app/WindowViews.h"

#include "app/LabeledEdit.h"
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

QString WindowViews::serverName() const { return m_window.Edit1->text(); }
void WindowViews::setServerName(const QString& name) { m_window.Edit1->setText(name); }
QString WindowViews::databaseFile() const { return m_window.Edit2->text(); }
void WindowViews::setDatabaseFile(const QString& file) { m_window.Edit2->setText(file); }
QString WindowViews::backupFolder() const { return m_window.edt_field->text(); }
void WindowViews::setBackupFolder(const QString& folder) { m_window.edt_field->setText(folder); }
QString WindowViews::login() const { return m_window.LE_Login->text(); }
QString WindowViews::password() const { return m_window.LE_PASS->text(); }
QString WindowViews::source() const { return m_window.Ed_in->text(); }
QString WindowViews::target() const { return m_window.Ed_out->text(); }

bool WindowViews::dailySelected() const { return m_window.RB_IN->isChecked(); }
void WindowViews::setDailySelected(bool selected) { setRadioChecked(m_window.RB_IN, selected); }
bool WindowViews::intervalSelected() const { return m_window.RB_ALL->isChecked(); }
void WindowViews::setIntervalSelected(bool selected) { setRadioChecked(m_window.RB_ALL, selected); }
QDateTime WindowViews::dailyTime() const { return m_window.DTP_IN->value(); }
void WindowViews::setDailyTime(const QDateTime& value) { m_window.DTP_IN->setValue(value); }
QDateTime WindowViews::interval() const { return m_window.DTP_ALL->value(); }
void WindowViews::setInterval(const QDateTime& value) { m_window.DTP_ALL->setValue(value); }

void WindowViews::setCaption(const QString& caption) { m_window.setWindowTitle(caption); }
QString WindowViews::logText() const { return m_window.logText(); }
void WindowViews::setLogText(const QString& text) { m_window.setLogText(text); }
void WindowViews::clearLog() { m_window.Memo1->clear(); }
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

void WindowViews::setRestoreEnabled(bool enabled) { m_window.BB_Restore->setEnabled(enabled); }
void WindowViews::processEvents() { QCoreApplication::processEvents(); }
