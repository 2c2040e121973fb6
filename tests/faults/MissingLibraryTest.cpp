/*
 * Drives the main window with Firebird components that all look for a client library that does not
 * exist. Backup, restore and the index switch are each tried twice, and each must report the
 * failure in its own place and leave the window ready for work. A timer tick and a close then show
 * that the schedule and the saving of settings still function.
 */
#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/WindowUnderTest.h"

#include "common/Clock.h"
#include "firebird/ClientSqlConnection.h"
#include "firebird/ServiceManager.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kMissingLibrary = "/nonexistent/libfbclient.so";

// The clock is the real one, so the test matches the form of the logged date and not its value.
TF_Backup::Components componentsWithMissingLibrary()
{
    TF_Backup::Components components;
    components.backupService = std::make_unique<fb::ServiceManager>(kMissingLibrary);
    components.restoreService = std::make_unique<fb::ServiceManager>(kMissingLibrary);
    components.database = std::make_unique<fb::ClientSqlConnection>(kMissingLibrary);
    components.clock = std::make_unique<SystemClock>();
    return components;
}

// No client library where the components look for one: each operation reports it as its own
// failure handling does, every time, and the program goes on with its schedule and its close.
TEST(MissingClientLibraryTest, EachOperationSaysSoInItsOwnWayAndTheProgramGoesOn)
{
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("setings.ini"));
    WindowUnderTest window(settings, componentsWithMissingLibrary());
    window.fillConnection(QStringLiteral("localhost"), QStringLiteral("/data/base.fdb"),
        QStringLiteral("SYSDBA"), QStringLiteral("secret"));
    const QString source = dir.filePath(QStringLiteral("base.gbk"));
    // Whole, so the run goes as far as the missing library.
    ASSERT_TRUE(writeContent(source, BackupBytes::smallestWhole()));
    const QString target = dir.filePath(QStringLiteral("new.gdb"));

    // The second round shows that a failed attempt leaves nothing behind: the log again holds
    // exactly one line, and the same messages appear.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        window.clickBackup(QStringLiteral("/backups/"));
        const QStringList log = window.logLines();
        ASSERT_EQ(log.size(), 1);
        // The line must be a date, a time that may be absent, and the failure text, with nothing
        // after it.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)?")
                + kBackupStartFailed + QLatin1Char('$'))
                .match(log[0])
                .hasMatch())
            << log[0].toStdString();
        // A failed backup is reported in the log alone, with no dialog.
        EXPECT_TRUE(window.dialogs.shown.empty());
        EXPECT_TRUE(window.readyForWork());

        window.clickRestore(source, target);
        // A failed restore is reported among the messages, as the second of two, while the log
        // stays empty.
        ASSERT_EQ(window.messages().size(), 2);
        EXPECT_EQ(window.messages()[1], kRestoreStartFailed);
        EXPECT_TRUE(window.errors().isEmpty());
        EXPECT_TRUE(window.logLines().isEmpty());
        EXPECT_TRUE(window.readyForWork());

        window.clickIndexSwitch();
        // The index switch shows the loader's own text, with the path from kMissingLibrary, as an
        // error, and stops before asking a question.
        EXPECT_EQ(window.errors(),
            QStringList(QStringLiteral("Can't load library /nonexistent/libfbclient.so ")));
        EXPECT_TRUE(window.questions().isEmpty());
        EXPECT_TRUE(window.readyForWork());
    }

    window.tick();
    EXPECT_EQ(window.form->windowTitle(), QStringLiteral("1//43200"));
    EXPECT_TRUE(window.form->close());
    // The settings file was never written by the test, so this content comes from the window: the
    // host and database filled in above and the folder given to the backup. The login and password
    // are not in it.
    EXPECT_EQ(contentOf(settings),
        QStringLiteral(
            "localhost\r\n/data/base.fdb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\n"
            "/backups/\r\n")
            .toUtf8());
}

} // namespace
