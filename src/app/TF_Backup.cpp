#include "app/TF_Backup.h"

#include "app/LabeledEdit.h"
#include "app/TimePicker.h"
#include "app/WindowViews.h"

#include "settings/SettingsFile.h"
#include "backup/BackupRun.h"
#include "common/Clock.h"
#include "backup/Schedule.h"
#include "firebird/ClientSqlConnection.h"
#include "firebird/ServiceManager.h"
#include "indexes/IndexSwitch.h"
#include "restore/RestoreRun.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <exception>
#include <utility>

TF_Backup::Components TF_Backup::defaultComponents()
{
    Components components;
    components.backupService = std::make_unique<fb::ServiceManager>("gds32.dll");
    components.restoreService = std::make_unique<fb::ServiceManager>("fbclient.dll");
    components.database = std::make_unique<fb::ClientSqlConnection>("gds32.dll");
    components.clock = std::make_unique<SystemClock>();
    components.journal = std::make_unique<ActivityJournal>(ActivityJournal::defaultPath());
    return components;
}

TF_Backup::TF_Backup(Dialogs& dialogs, const QString& settingsPath, Components components,
                     QWidget* parent)
    : QWidget(parent)
    , BackupService(std::move(components.backupService))
    , RestoreService(std::move(components.restoreService))
    , pFIBDbase(std::move(components.database))
    , OpenDialog{QStringLiteral("IB,FB бекап *.gbk|*.gbk"), QString()}
    , SaveDialog{QStringLiteral("IB,FB База *.gdb|*.gdb"), QString()}
    , m_dialogs(dialogs)
    , m_settingsPath(settingsPath)
    , m_clock(std::move(components.clock))
    , m_views(std::make_unique<WindowViews>(*this))
    , m_journal(std::move(components.journal))
{
    setObjectName(QStringLiteral("F_Backup"));
    createControls();
    setTabOrder();

    m_schedule = std::make_unique<Schedule>(*m_views, *m_clock, [this] { DB_BackUpClick(); });
    // Ticks count from the moment the window exists, before the settings are read, and are
    // handled inside every message loop, the boxes of the start-up included.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);
    Timer1->start();

    connectHandlers();
    runGuarded([this] { FormCreate(); });
}

TF_Backup::~TF_Backup() = default;

void TF_Backup::connectHandlers()
{
    const auto bind = [this](QPushButton* button, void (TF_Backup::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    bind(DB_BackUp, &TF_Backup::DB_BackUpClick);
    bind(BB_Restore, &TF_Backup::BB_RestoreClick);
    bind(BB_IN, &TF_Backup::BB_INClick);
    bind(BB_OUT, &TF_Backup::BB_OUTClick);
    bind(BitBtn2, &TF_Backup::BitBtn2Click);
    // The close button closes exactly as the title bar's close box does.
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    // Queued: Qt does not fire a timer again while its own event is being handled, so a box
    // opened inside that event (the error box of a failed scheduled run) would stop the count
    // and the schedule for as long as it waited for OK. From a queued call the timer goes on
    // ticking inside the box, as inside every other box. It still does not queue ticks up: a
    // thread held by a run lets at most one through afterwards.
    connect(Timer1, &QTimer::timeout, this, [this] { handleTick(); }, Qt::QueuedConnection);
}

std::optional<QString> TF_Backup::failureOf(const std::function<void()>& handler)
{
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception& error) {
        // Our own messages and the client library's alike come as toLocal8Bit makes them: UTF-8,
        // which is what Qt 6 takes for the 8-bit encoding on Linux under any locale, C included.
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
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
    const std::optional<QString> failure = failureOf([this] { Timer1Timer(); });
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
        FormClose();
        saved = true;
    });
    if (saved)
        event->accept();
    else
        event->ignore();
}

void TF_Backup::FormCreate()
{
    loadSettings(*m_views, m_settingsPath);
}

void TF_Backup::FormClose()
{
    // The settings lines pass through the log on their way to the file; they are no activity.
    const QScopedValueRollback<bool> settingsLines(m_journalsLog, false);
    saveSettings(*m_views, m_settingsPath);
}

void TF_Backup::DB_BackUpClick()
{
    BackupRun(*BackupService, *m_views, *m_clock).run();
}

void TF_Backup::Timer1Timer()
{
    m_schedule->tick();
}

void TF_Backup::BB_RestoreClick()
{
    RestoreRun(*RestoreService, *m_views).run();
}

void TF_Backup::BB_INClick()
{
    if (const auto chosen = m_dialogs.openFile(this, OpenDialog.filter, OpenDialog.fileName)) {
        OpenDialog.fileName = *chosen;
        Ed_in->setText(*chosen);
    }
}

void TF_Backup::BB_OUTClick()
{
    if (const auto chosen = m_dialogs.saveFile(this, SaveDialog.filter, SaveDialog.fileName)) {
        SaveDialog.fileName = *chosen;
        Ed_out->setText(*chosen);
    }
}

void TF_Backup::BitBtn2Click()
{
    IndexSwitch(*pFIBDbase, *m_views).run();
}

QString TF_Backup::logText() const
{
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TF_Backup::appendLog(const QString& line)
{
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QStringLiteral("\r\n"));
    // The newest line is always in sight, wherever the user scrolled or typed.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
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
    Memo1->clear();
    QTextCursor(Memo1->document()).insertText(text);
}
