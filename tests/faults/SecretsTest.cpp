#include "ServerWindowTest.h"

#include "support/BackupBytes.h"
#include "support/CapturedOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class SecretsTest : public ServerWindowTest {
protected:
    // Everything the user could read after a click: the log and the boxes.
    void keepWhatWasShown()
    {
        shown << window->form->logText();
        for (const ScriptedDialogs::Shown& box : window->dialogs.shown)
            shown << box.text;
    }

    QStringList shown;
};

TEST_F(
    SecretsTest, ThePasswordIsShownMaskedAndNeverReachesTheSettingsFileTheLogTheJournalOrTheOutput)
{
    const QString journal = folder->filePath(QStringLiteral("state/activity.log"));
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.journal = std::make_unique<ActivityJournal>(journal);
    openWindow(std::move(components));
    const QString refused = QStringLiteral("Wr0ng=Пароль-%1").arg(::getpid());
    const QStringList passwords = {server->password(), refused};
    const QString backups = folder->makeFolder(QStringLiteral("backups"));
    const QString closed = folder->filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    const QString settings = window->form->settingsPath();

    CapturedOutput output;
    QString backup;
    for (const QString& password : passwords) {
        passwordEdit(*window->form)->setText(password);
        EXPECT_EQ(passwordEdit(*window->form)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(
            passwordEdit(*window->form)->displayText(), QString(password.size(), QLatin1Char('*')));

        window->clickBackup(backups + QLatin1Char('/'));
        keepWhatWasShown();
        if (backup.isEmpty()) {
            const QStringList made =
                QDir(backups).entryList({QStringLiteral("*.gbk")}, QDir::Files);
            ASSERT_EQ(made.size(), 1);
            backup = QDir(backups).filePath(made.first());
            // A failure the server reports: with its own text in the box where it refuses while
            // writing (3.0), with the run's error line where it refuses at the start (4.0).
            window->clickBackup(closed + QLatin1Char('/'));
            expectBackupRefusedAtTheStartOrWhileWriting(QStringLiteral("cannot open backup file"));
            keepWhatWasShown();
        }
        window->clickRestore(
            backup, folder->filePath(QStringLiteral("restored %1.gdb").arg(shown.size())));
        keepWhatWasShown();
        window->clickIndexSwitch();
        keepWhatWasShown();
    }
    EXPECT_TRUE(window->form->close());
    const QByteArray written = output.finish();

    // Both kinds of run happened: with the password the server takes, and with one it refuses
    // (three refusals only: from the fourth in a row on, the server answers after 8 seconds).
    const QString everything = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(everything.contains(kBackupSaved));
    EXPECT_TRUE(everything.contains(kRestoreEnds));
    EXPECT_TRUE(everything.contains(kIndexesOn));
    EXPECT_TRUE(everything.contains(kBackupStartFailed));
    EXPECT_TRUE(shown.contains(kRestoreStartFailed));
    EXPECT_TRUE(everything.contains(QStringLiteral("Your user name and password are not defined")));
    const QByteArray settingsFile = contentOf(settings);
    ASSERT_FALSE(settingsFile.isEmpty());
    const QByteArray journalFile = contentOf(journal);
    EXPECT_TRUE(journalFile.contains(kBackupSaved.toUtf8()));
    EXPECT_TRUE(journalFile.contains(kRestoreEnds.toUtf8()));
    EXPECT_TRUE(journalFile.contains("cannot open backup file"));
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        EXPECT_FALSE(settingsFile.contains(password.toUtf8()));
        EXPECT_FALSE(journalFile.contains(password.toUtf8()));
        EXPECT_FALSE(written.contains(password.toUtf8())) << written.toStdString();
        for (const QString& text : shown)
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }
}

// Shell syntax in every field the user types: no field's text is ever handed to a shell, so
// none of the commands it spells out runs, whatever the operation.
TEST_F(SecretsTest, NoTextFromAFieldReachesAShell)
{
    const QString marks = folder->makeFolder(QStringLiteral("marks"));
    const auto command = [&](const char* form, const char* mark) {
        return QString::fromLatin1(form).arg(QDir(marks).filePath(QString::fromLatin1(mark)));
    };
    const QString source = folder->filePath(command("$(touch %1).gbk", "source"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(source).path()));
    // Whole, so that the restore's fields go as far as the server.
    ASSERT_TRUE(writeContent(source, BackupBytes::smallestWhole()));

    serverEdit(*window->form)->setText(command("localhost;touch %1", "server"));
    databaseEdit(*window->form)->setText(command("/a.fdb`touch %1`", "database"));
    // A login stays within the 31 bytes a user name may have, so its mark lies in /tmp.
    const QString loginMark = QStringLiteral("/tmp/dbbackup%1").arg(::getpid());
    loginEdit(*window->form)->setText(QStringLiteral("S';touch %1;'").arg(loginMark));
    ASSERT_LE(loginEdit(*window->form)->text().toUtf8().size(), 31);
    passwordEdit(*window->form)->setText(command("\" | touch %1 #", "password"));
    window->clickBackup(command("/tmp/$(touch %1)/", "folder"));
    window->clickRestore(source, command("/tmp/x.gdb && touch %1", "target"));
    window->clickIndexSwitch();
    serverEdit(*window->form)->setText(server->server());
    window->clickBackup(command("/tmp/$(touch %1)/", "folder"));
    EXPECT_TRUE(window->form->close());

    EXPECT_EQ(QDir(marks).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList());
    EXPECT_FALSE(QFileInfo::exists(loginMark));
    EXPECT_TRUE(window->readyForWork());
}

} // namespace
