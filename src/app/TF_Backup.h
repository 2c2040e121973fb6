#pragma once

#include "app/Dialogs.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "firebird/Service.h"
#include "firebird/SqlConnection.h"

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

// A file dialog's lasting settings: its one filter entry and the file last chosen in it.
struct FileDialogSettings {
    QString filter;
    QString fileName;
};

// The main window: every control and component of the tool, and the event handlers that run
// the operations.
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
    };
    static Components defaultComponents();

    TF_Backup(Dialogs& dialogs, const QString& settingsPath,
              Components components = defaultComponents(), QWidget* parent = nullptr);
    ~TF_Backup() override;

    // The general error handler: whatever escapes the handler is shown in a box, and the
    // program goes on.
    void runGuarded(const std::function<void()>& handler);

    // Closes the window as its close button does; while a backup or restore run is under way,
    // as soon as it has ended.
    void closeWhenIdle();
    // A backup or restore run holds the window from its busy cursor on to the cursor's end.
    void runBegins();
    void runEnds();

    void FormCreate();
    void FormClose();
    void DB_BackUpClick();
    void Timer1Timer();
    void BB_RestoreClick();
    void BB_INClick();
    void BB_OUTClick();
    void BitBtn2Click();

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

    QFrame* Panel1;
    QPushButton* BitBtn1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox1;
    QRadioButton* RB_IN;
    QRadioButton* RB_ALL;
    TimePicker* DTP_IN;
    TimePicker* DTP_ALL;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* lbl1;
    QLineEdit* edt_field;
    QPushButton* DB_BackUp;
    ClockWidget* RxClock1;
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox3;
    QLabel* Label3;
    QLineEdit* Ed_in;
    QPushButton* BB_IN;
    QLabel* Label4;
    QLineEdit* Ed_out;
    QPushButton* BB_OUT;
    QPushButton* BB_Restore;
    QGroupBox* GroupBox4;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox5;
    LabeledEdit* LE_PASS;
    LabeledEdit* LE_Login;

    QTimer* Timer1;
    std::unique_ptr<fb::Service> BackupService;
    std::unique_ptr<fb::Service> RestoreService;
    std::unique_ptr<fb::SqlConnection> pFIBDbase;
    FileDialogSettings OpenDialog;
    FileDialogSettings SaveDialog;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void connectHandlers();
    void closeAsRequested();
    void postCloseRequest();
    // What the general error handler shows of a failure of the handler, if it fails.
    static std::optional<QString> failureOf(const std::function<void()>& handler);
    // Timer1Timer under the general error handler, with the rule for its failure boxes.
    void handleTick();

    Dialogs& m_dialogs;
    QString m_settingsPath;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<WindowViews> m_views;
    std::unique_ptr<Schedule> m_schedule;
    std::unique_ptr<ActivityJournal> m_journal;
    bool m_journalsLog = true;
    int m_runsUnderWay = 0;
    bool m_closeRequested = false;
    std::optional<QString> m_openTickFailure;
    std::optional<QString> m_heldTickFailure;
};
