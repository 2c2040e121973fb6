#include "ServerWindowTest.h"

#include <QFileInfo>

#include <stdexcept>

const QRegularExpression kBackupStamp(
    QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)?"));

QString withoutStamp(const QString& line)
{
    return QString(line).remove(kBackupStamp);
}

QString fillerTable(int rows)
{
    return QStringLiteral(
        "CREATE TABLE filler (id INTEGER NOT NULL, payload VARCHAR(200));\n"
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
        "  WHILE (i < %1) DO BEGIN\n"
        "    INSERT INTO filler VALUES (:i, LPAD(:i, 200, UUID_TO_CHAR(GEN_UUID())));\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n")
        .arg(rows);
}

void ServerWindowTest::SetUp()
{
    qputenv("LC_ALL", "ru_RU.UTF-8");
    try {
        server = std::make_unique<FaultServer>();
        server->pointClientLibraryHere();
        folder = std::make_unique<TestServerFolder>(*server, QStringLiteral("faults"));
        database = folder->filePath(QStringLiteral("base.fdb"));
        server->createStockDatabase(database);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    openWindow(TF_Backup::defaultComponents());
}

void ServerWindowTest::openWindow(TF_Backup::Components components)
{
    window = std::make_unique<WindowUnderTest>(
        folder->filePath(QStringLiteral("setings.ini")), std::move(components));
    window->fillConnection(server->server(), database, server->user(), server->password());
}

QString ServerWindowTest::expectBackupWorks(const QString& backupFolder)
{
    window->clickBackup(backupFolder + QLatin1Char('/'));
    const QStringList lines = window->logLines();
    EXPECT_TRUE(window->dialogs.shown.empty())
        << window->errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->readyForWork());
    EXPECT_EQ(
        server->stockRows(databaseEdit(*window->form)->text()), FaultServer::expectedStockRows());
    const qsizetype n = lines.size();
    if (n < 5) {
        ADD_FAILURE() << "the backup run logged:\n" << lines.join(QLatin1Char('\n')).toStdString();
        return {};
    }
    EXPECT_EQ(withoutStamp(lines[0]), kBackupBegins);
    EXPECT_EQ(withoutStamp(lines[n - 4]), QString()) << "the read that met the end of the output";
    EXPECT_EQ(withoutStamp(lines[n - 3]), kBackupEnds);
    EXPECT_EQ(lines[n - 1], QString());
    const QString saved = withoutStamp(lines[n - 2]);
    EXPECT_TRUE(saved.startsWith(kBackupSaved + backupFolder + QStringLiteral("/back_up")))
        << saved.toStdString();
    const QString file = saved.mid(kBackupSaved.size());
    EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    return file;
}

void ServerWindowTest::expectRestoreWorks(const QString& source, const QString& target)
{
    window->clickRestore(source, target);
    EXPECT_TRUE(window->errors().isEmpty())
        << window->errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->messages().contains(kRestoreStartFailed));
    const QStringList lines = window->logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), kRestoreBegins);
    EXPECT_EQ(lines.last(), kRestoreEnds);
    EXPECT_TRUE(window->readyForWork());
    EXPECT_EQ(server->stockRows(target), FaultServer::expectedStockRows());
}

void ServerWindowTest::expectBackupStartFailed()
{
    const QStringList lines = window->logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(kBackupStamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(withoutStamp(lines[0]), kBackupStartFailed);
    EXPECT_TRUE(window->dialogs.shown.empty())
        << window->errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->readyForWork());
}

void ServerWindowTest::expectBackupRefusedAtTheStartOrWhileWriting(const QString& serverText)
{
    EXPECT_EQ(server->unexpectedMoment(LateRefusal::Backup, window->dialogs.shown.empty()), "");
    if (window->dialogs.shown.empty())
        expectBackupStartFailed();
    else
        expectBackupFailedWhileWriting(serverText);
}

void ServerWindowTest::expectBackupFailedWhileWriting(const QString& serverText)
{
    const QStringList lines = window->logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(withoutStamp(lines[0]), kBackupBegins);
    ASSERT_EQ(window->errors().size(), 1u);
    EXPECT_TRUE(window->errors()[0].contains(serverText)) << window->errors()[0].toStdString();
    EXPECT_TRUE(window->readyForWork());
    EXPECT_EQ(
        server->stockRows(databaseEdit(*window->form)->text()), FaultServer::expectedStockRows());
}
