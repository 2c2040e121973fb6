#pragma once

#include "support/ExpectedTexts.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SettingsControls.h"

#include "app/LabeledEdit.h"
#include "app/TF_Backup.h"
#include "app/TimePicker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <stdexcept>

// Whether the hourglass is up at this moment.
inline bool busyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// The seven controls the settings file touches, as the settings tests compare them.
inline Controls controlsOf(const TF_Backup& window)
{
    return {window.Edit1->text(),    window.Edit2->text(),      window.DTP_IN->value(),
            window.DTP_ALL->value(), window.RB_IN->isChecked(), window.RB_ALL->isChecked(),
            window.edt_field->text()};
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
        , form(std::make_unique<TF_Backup>(dialogs, settingsPath, std::move(components)))
    {
        form->Timer1->stop();
        form->show();
    }

    ~WindowUnderTest() { form->hide(); }

    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;

    void fillConnection(const QString& server, const QString& database, const QString& login,
                        const QString& password)
    {
        form->Edit1->setText(server);
        form->Edit2->setText(database);
        form->LE_Login->setText(login);
        form->LE_PASS->setText(password);
    }

    void clickBackup(const QString& folder)
    {
        form->edt_field->setText(folder);
        clear();
        form->DB_BackUp->click();
    }

    void clickRestore(const QString& source, const QString& target)
    {
        form->Ed_in->setText(source);
        form->Ed_out->setText(target);
        clear();
        dialogs.confirmAnswers = {true};
        form->BB_Restore->click();
    }

    // OK to both questions.
    void clickIndexSwitch()
    {
        clear();
        dialogs.confirmAnswers = {true, true};
        form->BitBtn2->click();
    }

    // One tick of the window's timer, delivered the way the timer delivers it: through the
    // window's handler and its general error handler.
    void tick() { fire(*form->Timer1); }

    // Lets the window's own timer run again, every `ms` milliseconds.
    void tickEvery(int ms) { form->Timer1->start(ms); }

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
        return !form->BackupService->active() && !form->RestoreService->active()
            && !form->pFIBDbase->connected() && form->DB_BackUp->isEnabled()
            && form->BB_Restore->isEnabled() && QGuiApplication::overrideCursor() == nullptr;
    }

    void clear()
    {
        form->setLogText(QString());
        dialogs.shown.clear();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TF_Backup> form;
};
