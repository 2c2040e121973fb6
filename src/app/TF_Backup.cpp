#include "app/TF_Backup.h"

#include "app/BackupRecord.h"
#include "app/LabeledEdit.h"
#include "app/TimePicker.h"
#include "app/WindowViews.h"
#include "backup/BackupRun.h"
#include "backup/Schedule.h"
#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/Failure.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ClientSqlConnection.h"
#include "firebird/ServiceManager.h"
#include "indexes/IndexSwitch.h"
#include "restore/RestoreRun.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

const QString kReadFailureMessage =
    QStringLiteral("Ошибка чтения настроек , после закрытия настройки пересохранятся");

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

TF_Backup::Components TF_Backup::defaultComponents()
{
    Components components;
    components.backupService = std::make_unique<fb::ServiceManager>(fb::kInterBaseClientName);
    components.restoreService = std::make_unique<fb::ServiceManager>(fb::kFirebirdClientName);
    components.database = std::make_unique<fb::ClientSqlConnection>(fb::kInterBaseClientName);
    components.clock = std::make_unique<SystemClock>();
    components.journal = std::make_unique<ActivityJournal>(ActivityJournal::defaultPath());
    components.stateRecord = std::make_unique<StateRecord>();
    return components;
}

TF_Backup::TF_Backup(
    Dialogs& dialogs, const QString& settingsPath, Components components, QWidget* parent)
    : QWidget(parent)
    , m_backupService(std::move(components.backupService))
    , m_restoreService(std::move(components.restoreService))
    , m_database(std::move(components.database))
    , m_sourceDialog{QStringLiteral("IB,FB бекап *.gbk|*.gbk"), QString()}
    , m_targetDialog{QStringLiteral("IB,FB База *.gdb|*.gdb"), QString()}
    , m_dialogs(dialogs)
    , m_settingsPath(settingsPath)
    , m_clock(std::move(components.clock))
    , m_views(std::make_unique<WindowViews>(*this))
    , m_journal(std::move(components.journal))
    , m_stateRecord(std::move(components.stateRecord))
{
    setObjectName(QStringLiteral("F_Backup"));
    // The window's runs may work on any database the fields name; its settings file tells the
    // window apart from other runs.
    if (m_journal)
        m_journal->nameRun(QFileInfo(m_settingsPath).absoluteFilePath());
    createControls();
    setTabOrder();

    // A scheduled backup runs exactly as the button's.
    m_schedule = std::make_unique<Schedule>(*m_views, *m_clock, [this] { onBackupClicked(); });
    // Ticks count from the moment the window exists, before the settings are read, and are
    // handled inside every message loop, the boxes of the start-up included.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("Timer1"));
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    m_tickTimer->setInterval(1000);
    m_tickTimer->start();

    connectHandlers();
    runGuarded([this] { loadSettingsOnStart(); });
}

TF_Backup::~TF_Backup() = default;

void TF_Backup::connectHandlers()
{
    const auto bind = [this](QPushButton* button, void (TF_Backup::*handler)()) {
        connect(button, &QPushButton::clicked, this,
            [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    bind(m_backupButton, &TF_Backup::onBackupClicked);
    bind(m_restoreButton, &TF_Backup::onRestoreClicked);
    bind(m_sourceBrowseButton, &TF_Backup::onSourceBrowseClicked);
    bind(m_targetBrowseButton, &TF_Backup::onTargetBrowseClicked);
    bind(m_indexSwitchButton, &TF_Backup::onIndexSwitchClicked);
    // The close button closes exactly as the title bar's close box does.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Queued: Qt does not fire a timer again while its own event is being handled, so a box
    // opened inside that event (the error box of a failed scheduled run) would stop the count
    // and the schedule for as long as it waited for OK. From a queued call the timer goes on
    // ticking inside the box, as inside every other box. It still does not queue ticks up: a
    // thread held by a run lets at most one through afterwards.
    connect(
        m_tickTimer, &QTimer::timeout, this, [this] { handleTick(); }, Qt::QueuedConnection);
}

std::optional<QString> TF_Backup::failureOf(const std::function<void()>& handler)
{
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception& error) {
        return failureText(error);
    } catch (...) {
        // Everything: this is the general error handler, the one place where whatever a handler
        // lets out is shown and the program goes on rather than ending with the window.
        return QStringLiteral("Unknown error");
    }
}

void TF_Backup::runGuarded(const std::function<void()>& handler)
{
    if (const std::optional<QString> message = failureOf(handler)) {
        noteInJournal(*message);
        m_dialogs.error(this, *message);
    }
}

// Ticks go on while a failure box waits for OK, and with a short interval every one of them
// may fail again (a missing database, the server gone for the night). Boxes must not pile up
// as those runs go on: one failure box of the schedule at a time. Every failure goes to the
// journal, and a run that failed while the box was open shows in the log as begun and never
// ended; of those failures, the last that says something else than the open box is shown when
// it is closed.
void TF_Backup::handleTick()
{
    const std::optional<QString> failure = failureOf([this] { onTimerTick(); });
    if (!failure)
        return;
    noteInJournal(*failure);
    if (m_openTickFailure) {
        if (*failure != *m_openTickFailure)
            m_heldTickFailure = failure;
        return;
    }
    m_openTickFailure = failure;
    while (m_openTickFailure) {
        m_dialogs.error(this, *m_openTickFailure);
        m_openTickFailure = std::exchange(m_heldTickFailure, std::nullopt);
    }
}

void TF_Backup::closeWhenIdle()
{
    m_closeRequested = true;
    if (m_runsUnderWay == 0)
        postCloseRequest();
}

void TF_Backup::runBegins()
{
    ++m_runsUnderWay;
}

void TF_Backup::runEnds()
{
    --m_runsUnderWay;
    if (m_runsUnderWay == 0 && m_closeRequested)
        postCloseRequest();
}

// Posted, so that the close comes from the event loop: after the run's handler has returned, or
// inside the loop of a box that waits for a person who is not there.
void TF_Backup::postCloseRequest()
{
    QMetaObject::invokeMethod(this, &TF_Backup::closeAsRequested, Qt::QueuedConnection);
}

// A close that fails (the settings cannot be written) leaves the window open, as its close
// button does; the next request tries again.
void TF_Backup::closeAsRequested()
{
    if (!m_closeRequested || m_runsUnderWay > 0)
        return;
    m_closeRequested = false;
    close();
}

void TF_Backup::closeEvent(QCloseEvent* event)
{
    bool saved = false;
    runGuarded([this, &saved] {
        saveSettingsOnClose();
        saved = true;
    });
    if (saved)
        event->accept();
    else
        event->ignore();
}

// The file's text stands in the log from the moment its lines are taken until the message about
// a line that did not read has been closed; the lines are in the controls by then, so the
// schedule already acts on them. A file refused whole never reaches the log, and the controls
// keep their values.
void TF_Backup::loadSettingsOnStart()
{
    const std::optional<QByteArray> content = readSettingsFile(m_settingsPath);
    if (!content)
        return;
    const SettingsReading reading = readSettings(*content, settingsInControls());
    if (reading.fileFault != SettingsReading::FileFault::None) {
        m_dialogs.message(this, kReadFailureMessage);
        return;
    }
    setLogText(QString::fromLocal8Bit(*content));
    showInControls(reading.settings);
    if (!reading.whole())
        m_dialogs.message(this, kReadFailureMessage);
    m_logView->clear();
}

// The settings lines replace the log and stay there, also when the file cannot be written.
void TF_Backup::saveSettingsOnClose()
{
    const Settings settings = settingsInControls();
    {
        // They are no activity.
        const QScopedValueRollback<bool> notJournalled(m_journalsLog, false);
        m_logView->clear();
        for (const QString& line : settingsLines(settings, regional::currentFormats()))
            appendLog(line);
    }
    writeSettingsFile(m_settingsPath, writeSettings(settings));
}

// Both radio buttons are never checked: they are one exclusive group.
Settings TF_Backup::settingsInControls() const
{
    Settings settings;
    settings.server = m_serverEdit->text();
    settings.database = m_databaseEdit->text();
    settings.dailyTime = m_dailyTimePicker->value();
    settings.interval = m_intervalPicker->value();
    if (m_dailyRadio->isChecked())
        settings.schedule = ScheduleMode::Daily;
    else if (m_intervalRadio->isChecked())
        settings.schedule = ScheduleMode::Interval;
    settings.backupFolder = m_backupFolderEdit->text();
    return settings;
}

void TF_Backup::showInControls(const Settings& settings)
{
    m_serverEdit->setText(settings.server);
    m_databaseEdit->setText(settings.database);
    m_dailyTimePicker->setValue(settings.dailyTime);
    m_intervalPicker->setValue(settings.interval);
    setRadioChecked(m_dailyRadio, settings.schedule == ScheduleMode::Daily);
    setRadioChecked(m_intervalRadio, settings.schedule == ScheduleMode::Interval);
    m_backupFolderEdit->setText(settings.backupFolder);
}

Connection TF_Backup::connectionInFields() const
{
    return {
        m_serverEdit->text(), m_databaseEdit->text(), m_loginEdit->text(), m_passwordEdit->text()};
}

void TF_Backup::onBackupClicked()
{
    const Connection connection = connectionInFields();
    WindowBackupOutcome outcome;
    outcome.began = QDateTime::currentDateTime();
    QElapsedTimer duration;
    duration.start();
    BackupRun backup(*m_backupService, *m_views, *m_clock);
    m_lastLogLine.clear();
    try {
        outcome.saved = backup.run(connection, m_backupFolderEdit->text());
        outcome.failingLine = m_lastLogLine;
    } catch (const std::exception& error) {
        // The general error handler shows it, as before.
        outcome.failingLine = failureText(error);
        recordBackup(connection, outcome);
        throw;
    }
    outcome.file = backup.backupFile();
    outcome.durationSeconds = duration.elapsed() / 1000.0;
    recordBackup(connection, outcome);
}

void TF_Backup::recordBackup(const Connection& connection, const WindowBackupOutcome& outcome)
{
    if (!m_stateRecord)
        return;
    if (const std::optional<QString> notRecorded =
            recordWindowBackup(*m_stateRecord, connection, outcome))
        noteInJournal(*notRecorded);
}

void TF_Backup::onTimerTick()
{
    m_schedule->tick();
}

void TF_Backup::onRestoreClicked()
{
    RestoreRun(*m_restoreService, *m_views)
        .run({m_sourceEdit->text(), m_targetEdit->text(), m_loginEdit->text(),
            m_passwordEdit->text()});
}

void TF_Backup::onSourceBrowseClicked()
{
    if (const auto chosen =
            m_dialogs.openFile(this, m_sourceDialog.filter, m_sourceDialog.fileName)) {
        m_sourceDialog.fileName = *chosen;
        m_sourceEdit->setText(*chosen);
    }
}

void TF_Backup::onTargetBrowseClicked()
{
    if (const auto chosen =
            m_dialogs.saveFile(this, m_targetDialog.filter, m_targetDialog.fileName)) {
        m_targetDialog.fileName = *chosen;
        m_targetEdit->setText(*chosen);
    }
}

void TF_Backup::onIndexSwitchClicked()
{
    IndexSwitch(*m_database, *m_views).run(connectionInFields());
}

QString TF_Backup::logText() const
{
    QString text = m_logView->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TF_Backup::appendLog(const QString& line)
{
    QTextCursor cursor(m_logView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QStringLiteral("\r\n"));
    m_lastLogLine = line;
    // The newest line is always in sight, wherever the user scrolled or typed.
    m_logView->moveCursor(QTextCursor::End);
    m_logView->ensureCursorVisible();
    if (m_journal && m_journalsLog)
        m_journal->append(line);
}

void TF_Backup::noteInJournal(const QString& text)
{
    if (m_journal)
        m_journal->append(text);
}

void TF_Backup::setLogText(const QString& text)
{
    m_logView->clear();
    QTextCursor(m_logView->document()).insertText(text);
}
