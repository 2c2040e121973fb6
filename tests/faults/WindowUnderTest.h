#pragma once

#include "QStringPrinter.h"
#include "ScriptedDialogs.h"

#include "app/LabeledEdit.h"
#include "app/TF_Backup.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <memory>

// The real window as the user has it, its boxes answered by a script, with what a fault test
// looks at: the texts the user was told and whether the window is still fit for work.
class WindowUnderTest {
public:
    WindowUnderTest(const QString& settingsPath,
                    TF_Backup::Components components = TF_Backup::defaultComponents())
        : form(std::make_unique<TF_Backup>(dialogs, settingsPath, std::move(components)))
    {
        // The schedule would start backups of its own at 22:00:00; every run here is a click.
        form->Timer1->stop();
        form->show();
    }

    ~WindowUnderTest() { form->hide(); }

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

inline const QString backupStartFailed = QStringLiteral(" ошибка бакапа!!!");
inline const QString backupBegins = QStringLiteral(" ==================== Backup begins ====================");
inline const QString backupEnds = QStringLiteral(" =================== Backup ends =======================");
inline const QString backupSaved = QStringLiteral(" фаил сохранен на ");
inline const QString restoreStartFailed = QStringLiteral("ошибка востановления!!!");
inline const QString brokenBackupRefused =
    QStringLiteral("Фаил бекапа неполный или битый\rвостанавливать из него нельзя");
inline const QString restoreBegins = QStringLiteral("==================== Restore begins ====================");
inline const QString restoreEnds = QStringLiteral("=================== Restore ends =======================");
inline const QString indexesOff = QStringLiteral("Индексы отключены ");
inline const QString indexesOn = QStringLiteral("Индексы включены ");
