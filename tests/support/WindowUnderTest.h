#pragma once

// The window keeps its controls to itself. A test reaches one through the accessors below, each
// of which finds the control among the window's children by its objectName, the control name
// of the form (the table at the top of app/TF_Backup.h): serverEdit(window) is the child named
// "Edit1", backupButton(window) the one named "DB_BackUp". They take the window itself, so they
// serve a harness's `*form` and a window a test makes on its own alike. A control that is not
// there throws, which fails the test at the line that asked for it.
//
//   serverEdit "Edit1"            databaseEdit "Edit2"          backupFolderEdit "edt_field"
//   dailyRadio "RB_IN"            intervalRadio "RB_ALL"        dailyTimePicker "DTP_IN"
//   intervalPicker "DTP_ALL"      backupButton "DB_BackUp"      clockDisplay "RxClock1"
//   logView "Memo1"               sourceEdit "Ed_in"            sourceBrowseButton "BB_IN"
//   targetEdit "Ed_out"           targetBrowseButton "BB_OUT"   restoreButton "BB_Restore"
//   indexSwitchButton "BitBtn2"   loginEdit "LE_Login"          passwordEdit "LE_PASS"
//   closeButton "BitBtn1"         tickTimer "Timer1"
//
// Of the components a WindowUnderTest gave its window, the harness keeps the backup service and
// the database connection in reach: backupService() and database().

#include "support/ExpectedTexts.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SettingsControls.h"

#include "app/ClockWidget.h"
#include "app/LabeledEdit.h"
#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "firebird/Service.h"
#include "firebird/SqlConnection.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>

// The window's child of that type and objectName.
template <typename Control> Control* controlNamed(const TF_Backup& window, const char* objectName)
{
    auto* control = window.findChild<Control*>(QLatin1String(objectName));
    if (control == nullptr)
        throw std::logic_error(std::string("the window has no control named ") + objectName);
    return control;
}

inline QLineEdit* serverEdit(const TF_Backup& w)
{
    return controlNamed<QLineEdit>(w, "Edit1");
}
inline QLineEdit* databaseEdit(const TF_Backup& w)
{
    return controlNamed<QLineEdit>(w, "Edit2");
}
inline QLineEdit* backupFolderEdit(const TF_Backup& w)
{
    return controlNamed<QLineEdit>(w, "edt_field");
}
inline QRadioButton* dailyRadio(const TF_Backup& w)
{
    return controlNamed<QRadioButton>(w, "RB_IN");
}
inline QRadioButton* intervalRadio(const TF_Backup& w)
{
    return controlNamed<QRadioButton>(w, "RB_ALL");
}
inline TimePicker* dailyTimePicker(const TF_Backup& w)
{
    return controlNamed<TimePicker>(w, "DTP_IN");
}
inline TimePicker* intervalPicker(const TF_Backup& w)
{
    return controlNamed<TimePicker>(w, "DTP_ALL");
}
inline QPushButton* backupButton(const TF_Backup& w)
{
    return controlNamed<QPushButton>(w, "DB_BackUp");
}
inline ClockWidget* clockDisplay(const TF_Backup& w)
{
    return controlNamed<ClockWidget>(w, "RxClock1");
}
inline QPlainTextEdit* logView(const TF_Backup& w)
{
    return controlNamed<QPlainTextEdit>(w, "Memo1");
}
inline QLineEdit* sourceEdit(const TF_Backup& w)
{
    return controlNamed<QLineEdit>(w, "Ed_in");
}
inline QPushButton* sourceBrowseButton(const TF_Backup& w)
{
    return controlNamed<QPushButton>(w, "BB_IN");
}
inline QLineEdit* targetEdit(const TF_Backup& w)
{
    return controlNamed<QLineEdit>(w, "Ed_out");
}
inline QPushButton* targetBrowseButton(const TF_Backup& w)
{
    return controlNamed<QPushButton>(w, "BB_OUT");
}
inline QPushButton* restoreButton(const TF_Backup& w)
{
    return controlNamed<QPushButton>(w, "BB_Restore");
}
inline QPushButton* indexSwitchButton(const TF_Backup& w)
{
    return controlNamed<QPushButton>(w, "BitBtn2");
}
inline LabeledEdit* loginEdit(const TF_Backup& w)
{
    return controlNamed<LabeledEdit>(w, "LE_Login");
}
inline LabeledEdit* passwordEdit(const TF_Backup& w)
{
    return controlNamed<LabeledEdit>(w, "LE_PASS");
}
inline QPushButton* closeButton(const TF_Backup& w)
{
    return controlNamed<QPushButton>(w, "BitBtn1");
}
inline QTimer* tickTimer(const TF_Backup& w)
{
    return controlNamed<QTimer>(w, "Timer1");
}

// Whether the hourglass is up at this moment.
inline bool busyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// The seven controls the settings file touches, as the settings tests compare them.
inline Controls controlsOf(const TF_Backup& window)
{
    return {serverEdit(window)->text(), databaseEdit(window)->text(),
        dailyTimePicker(window)->value(), intervalPicker(window)->value(),
        dailyRadio(window)->isChecked(), intervalRadio(window)->isChecked(),
        backupFolderEdit(window)->text()};
}

// Delivers one timeout of the timer, as the timer itself would, to whatever is connected to it,
// and the calls it queued (the window handles its ticks through one) before it returns.
inline void fire(QTimer& timer)
{
    if (!QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection))
        throw std::logic_error("the timer's timeout cannot be delivered by hand");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The tick count the window's title shows, "count//interval".
inline int tickCount(const QWidget& window)
{
    return window.windowTitle().section(QStringLiteral("//"), 0, 0).toInt();
}

// The real window as the user has it, its boxes answered by a script, with what a test looks
// at: the texts the user was told and whether the window is still fit for work.
//
// Its timer is stopped once the window stands, so that no scheduled backup comes between a
// test's steps: a test ticks it with tick(), or lets it run with tickEvery() where the message
// loop that delivers the ticks is what it is about.
class WindowUnderTest {
public:
    // `script` answers the boxes of the start too: set it up before the window is made.
    explicit WindowUnderTest(const QString& settingsPath,
        TF_Backup::Components components = TF_Backup::defaultComponents(),
        ScriptedDialogs script = {})
        : dialogs(std::move(script))
        , m_backupService(components.backupService.get())
        , m_restoreService(components.restoreService.get())
        , m_database(components.database.get())
    {
        form = std::make_unique<TF_Backup>(dialogs, settingsPath, std::move(components));
        tickTimer(*form)->stop();
        form->show();
    }

    ~WindowUnderTest() { form->hide(); }

    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;

    void fillConnection(const QString& server, const QString& database, const QString& login,
        const QString& password)
    {
        serverEdit(*form)->setText(server);
        databaseEdit(*form)->setText(database);
        loginEdit(*form)->setText(login);
        passwordEdit(*form)->setText(password);
    }

    void clickBackup(const QString& folder)
    {
        backupFolderEdit(*form)->setText(folder);
        clear();
        backupButton(*form)->click();
    }

    void clickRestore(const QString& source, const QString& target)
    {
        sourceEdit(*form)->setText(source);
        targetEdit(*form)->setText(target);
        clear();
        dialogs.confirmAnswers = {true};
        restoreButton(*form)->click();
    }

    // OK to both questions.
    void clickIndexSwitch()
    {
        clear();
        dialogs.confirmAnswers = {true, true};
        indexSwitchButton(*form)->click();
    }

    // One tick of the window's timer, delivered the way the timer delivers it: through the
    // window's handler and its general error handler.
    void tick() { fire(*tickTimer(*form)); }

    // Lets the window's own timer run again, every `ms` milliseconds.
    void tickEvery(int ms) { tickTimer(*form)->start(ms); }

    // What the last click left: the log's lines (CR LF removed) and the boxes by kind.
    QStringList logLines() const
    {
        QStringList lines = form->logText().split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QStringList errors() const { return dialogs.texts(ScriptedDialogs::Kind::Error); }
    QStringList messages() const { return dialogs.texts(ScriptedDialogs::Kind::Message); }
    QStringList questions() const { return dialogs.texts(ScriptedDialogs::Kind::Confirm); }

    // Nothing of an earlier run holds the window: no service attached, no connection open,
    // both run buttons enabled, the normal cursor.
    bool readyForWork() const
    {
        return !m_backupService->active() && !m_restoreService->active() && !m_database->connected()
            && backupButton(*form)->isEnabled() && restoreButton(*form)->isEnabled()
            && QGuiApplication::overrideCursor() == nullptr;
    }

    void clear()
    {
        form->setLogText(QString());
        dialogs.shown.clear();
    }

    // The components the window was given, as it holds them.
    const fb::Service& backupService() const { return *m_backupService; }
    const fb::SqlConnection& database() const { return *m_database; }

    ScriptedDialogs dialogs;
    std::unique_ptr<TF_Backup> form;

private:
    // Taken before the window takes the components over.
    const fb::Service* m_backupService;
    const fb::Service* m_restoreService;
    const fb::SqlConnection* m_database;
};
