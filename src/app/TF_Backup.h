#pragma once

#include "app/Dialogs.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/Connection.h"
#include "firebird/Service.h"
#include "firebird/SqlConnection.h"
#include "settings/Settings.h"
#include "state/StateRecord.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ClockWidget;
class LabeledEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class Schedule;
class TimePicker;
class WindowViews;
struct WindowBackupOutcome;

// A file dialog's lasting settings: its one filter entry and the file last chosen in it.
struct FileDialogSettings {
    QString filter;
    QString fileName;
};

// The main window: every control and component of the tool, and the event handlers that run
// the operations.
//
// Each control keeps the name it has on the form as its objectName: the window's tests find it
// by that name, and the package checks speak of it. The members are named for what the control
// is:
//
//   objectName  member                what it is
//   F_Backup    the window itself
//   Panel1      m_buttonPanel         the raised panel along the bottom
//   BitBtn1     m_closeButton         closes the window, as its title bar's close box does
//   GroupBox2   m_backupGroup         the backup side
//   GroupBox1   m_backupFieldsGroup   its schedule, connection and folder fields and its button
//   RB_IN       m_dailyRadio          the schedule runs a backup once a day
//   RB_ALL      m_intervalRadio       the schedule runs a backup at every interval
//   DTP_IN      m_dailyTimePicker     the time of day of the daily backup
//   DTP_ALL     m_intervalPicker      the interval, as hours, minutes and seconds
//   Label1      m_serverLabel         the caption of the server field
//   Edit1       m_serverEdit          the server
//   Label2      m_databaseLabel       the caption of the database field
//   Edit2       m_databaseEdit        the database file on the server
//   lbl1        m_backupFolderLabel   the caption of the backup folder field
//   edt_field   m_backupFolderEdit    the server's folder the backup files go to
//   DB_BackUp   m_backupButton        runs a backup now: onBackupClicked
//   RxClock1    m_clockDisplay        the clock
//   Memo1       m_logView             the activity log
//   GroupBox3   m_restoreGroup        the restore side
//   Label3      m_sourceLabel         the caption of the source field
//   Ed_in       m_sourceEdit          the backup file a restore reads
//   BB_IN       m_sourceBrowseButton  chooses the source in a file dialog: onSourceBrowseClicked
//   Label4      m_targetLabel         the caption of the target field
//   Ed_out      m_targetEdit          the database a restore makes
//   BB_OUT      m_targetBrowseButton  chooses the target in a file dialog: onTargetBrowseClicked
//   BB_Restore  m_restoreButton       runs a restore: onRestoreClicked
//   GroupBox4   m_additionalGroup     the index switch and the login
//   BitBtn2     m_indexSwitchButton   switches the user indexes off and on: onIndexSwitchClicked
//   GroupBox5   m_connectionGroup     the login and password the runs connect with
//   LE_Login    m_loginEdit           the login
//   LE_PASS     m_passwordEdit        the password
//   Timer1      m_tickTimer           the schedule's tick, every second: onTimerTick
class TF_Backup : public QWidget {
    Q_OBJECT
public:
    struct Components {
        std::unique_ptr<fb::Service> backupService;
        std::unique_ptr<fb::Service> restoreService;
        std::unique_ptr<fb::SqlConnection> database;
        std::unique_ptr<Clock> clock;
        // Where the log lines of the runs and the error handler's texts are kept; none when null.
        std::unique_ptr<ActivityJournal> journal;
        // Where each backup's outcome is kept for monitoring; none when null.
        std::unique_ptr<StateRecord> stateRecord;
    };
    static Components defaultComponents();

    TF_Backup(Dialogs& dialogs, const QString& settingsPath,
        Components components = defaultComponents(), QWidget* parent = nullptr);
    ~TF_Backup() override;

    // The general error handler, the window's boundary for failures (firebird/Error.h): whatever
    // escapes the handler is kept in the journal and shown in a box, the text of a
    // std::exception as failureText gives it, and the program goes on.
    void runGuarded(const std::function<void()>& handler);

    // Closes the window as its close button does; while a backup or restore run is under way,
    // as soon as it has ended.
    void closeWhenIdle();
    // A backup or restore run holds the window from its busy cursor on to the cursor's end.
    void runBegins();
    void runEnds();

    // The settings file into the controls, as at the start.
    void loadSettingsOnStart();
    // The controls into the settings file, as at a close.
    void saveSettingsOnClose();
    // One tick of the schedule, without the general error handler.
    void onTimerTick();

    // The activity log's whole text, CR LF between lines.
    QString logText() const;
    // Appends the text followed by CR LF at the very end of the log, and shows it: the view
    // and the caret move to the end. The line goes to the journal too, unless it is one of the
    // settings lines of a close.
    void appendLog(const QString& line);
    void setLogText(const QString& text);
    // A text the log never shows (a box's text, the server's reason for refusing a start) that
    // the journal keeps all the same.
    void noteInJournal(const QString& text);

    Dialogs& dialogs() const { return m_dialogs; }
    const QString& settingsPath() const { return m_settingsPath; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The window as each operation sees it reads and sets the controls; nothing else outside
    // the window does (tests find them by objectName).
    friend class WindowViews;

    void onBackupClicked();
    void recordBackup(const Connection& connection, const WindowBackupOutcome& outcome);
    void onRestoreClicked();
    void onSourceBrowseClicked();
    void onTargetBrowseClicked();
    void onIndexSwitchClicked();
    // What the server, database, login and password fields hold at this moment.
    Connection connectionInFields() const;
    // What the seven controls of the settings file hold, and the other way round.
    Settings settingsInControls() const;
    void showInControls(const Settings& settings);

    void createControls();
    void setTabOrder();
    void connectHandlers();
    void closeAsRequested();
    void postCloseRequest();
    // What the general error handler shows of a failure of the handler, if it fails.
    static std::optional<QString> failureOf(const std::function<void()>& handler);
    // onTimerTick under the general error handler, with the rule for its failure boxes.
    void handleTick();

    QFrame* m_buttonPanel;
    QPushButton* m_closeButton;
    QGroupBox* m_backupGroup;
    QGroupBox* m_backupFieldsGroup;
    QRadioButton* m_dailyRadio;
    QRadioButton* m_intervalRadio;
    TimePicker* m_dailyTimePicker;
    TimePicker* m_intervalPicker;
    QLabel* m_serverLabel;
    QLineEdit* m_serverEdit;
    QLabel* m_databaseLabel;
    QLineEdit* m_databaseEdit;
    QLabel* m_backupFolderLabel;
    QLineEdit* m_backupFolderEdit;
    QPushButton* m_backupButton;
    ClockWidget* m_clockDisplay;
    QPlainTextEdit* m_logView;
    QGroupBox* m_restoreGroup;
    QLabel* m_sourceLabel;
    QLineEdit* m_sourceEdit;
    QPushButton* m_sourceBrowseButton;
    QLabel* m_targetLabel;
    QLineEdit* m_targetEdit;
    QPushButton* m_targetBrowseButton;
    QPushButton* m_restoreButton;
    QGroupBox* m_additionalGroup;
    QPushButton* m_indexSwitchButton;
    QGroupBox* m_connectionGroup;
    LabeledEdit* m_passwordEdit;
    LabeledEdit* m_loginEdit;

    QTimer* m_tickTimer;
    std::unique_ptr<fb::Service> m_backupService;
    std::unique_ptr<fb::Service> m_restoreService;
    std::unique_ptr<fb::SqlConnection> m_database;
    FileDialogSettings m_sourceDialog;
    FileDialogSettings m_targetDialog;

    Dialogs& m_dialogs;
    QString m_settingsPath;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<WindowViews> m_views;
    std::unique_ptr<Schedule> m_schedule;
    std::unique_ptr<ActivityJournal> m_journal;
    std::unique_ptr<StateRecord> m_stateRecord;
    // The last line a run put in the log: a failed backup's failing line.
    QString m_lastLogLine;
    bool m_journalsLog = true;
    int m_runsUnderWay = 0;
    bool m_closeRequested = false;
    std::optional<QString> m_openTickFailure;
    std::optional<QString> m_heldTickFailure;
};
