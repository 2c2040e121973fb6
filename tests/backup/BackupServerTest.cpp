#include "backup/BackupRun.h"

#include "QtPrinters.h"
#include "RecordingBackupView.h"
#include "ScriptedClock.h"

#include "firebird/Error.h"
#include "firebird/ServiceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const regional::Formats russian{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

QString requiredEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        ADD_FAILURE() << name << " is not set: the server tests need a running Firebird server";
    return value;
}

struct ServerSettings {
    QString server = requiredEnvironment("DBBACKUP_TEST_SERVER");
    QString user = requiredEnvironment("DBBACKUP_TEST_USER");
    QString password = requiredEnvironment("DBBACKUP_TEST_PASSWORD");
    QString dir = requiredEnvironment("DBBACKUP_TEST_DIR");
};

struct ToolResult {
    int exitCode;
    QString output;
};

ToolResult runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// A folder of its own for each test, inside the folder the server may write to.
class BackupServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(settings.dir.isEmpty());
        folder = std::make_unique<QTemporaryDir>(settings.dir + QStringLiteral("/backup-XXXXXX"));
        ASSERT_TRUE(folder->isValid());
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther);
        view.server = settings.server;
        view.user = settings.user;
        view.secret = settings.password;
        view.folder = folder->path() + QLatin1Char('/');
    }

    QString path(const QString& name) const { return folder->path() + QLatin1Char('/') + name; }
    QString onServer(const QString& file) const { return settings.server + QLatin1Char(':') + file; }

    ToolResult isql(const QString& script) const
    {
        return runTool(QStringLiteral("isql-fb"),
                       {QStringLiteral("-q"), QStringLiteral("-user"), settings.user,
                        QStringLiteral("-password"), settings.password},
                       script.toLocal8Bit());
    }

    // A database with rows that a restore must bring back.
    void createDatabase(const QString& file) const
    {
        const ToolResult result = isql(
            QStringLiteral("create database '%1';\n"
                           "create table stock (id integer not null primary key, title varchar(40));\n"
                           "insert into stock values (1, 'first');\n"
                           "insert into stock values (2, 'second');\n"
                           "insert into stock values (3, 'third');\n"
                           "commit;\n")
                .arg(onServer(file)));
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    }

    QString rows(const QString& file) const
    {
        const ToolResult result = isql(QStringLiteral("connect '%1';\n"
                                                      "select id, title from stock order by id;\n")
                                           .arg(onServer(file)));
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return result.output;
    }

    QStringList logWithoutStamps() const
    {
        QStringList lines;
        for (const QString& line : view.log)
            lines << line.mid(QStringLiteral("27.10.2011 18:28:00").size());
        return lines;
    }

    ServerSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    QStringList journal;
    RecordingBackupView view{journal};
    ScriptedClock clock{QDateTime(QDate(2011, 10, 27), QTime(18, 28), Qt::UTC)};
    fb::ServiceManager service{"gds32.dll"};
    BackupRun backup{service, view, clock, [] { return russian; }};
};

TEST_F(BackupServerTest, BackupFileRestoresWithTheSameRows)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;

    backup.run();

    const QString file = path(QStringLiteral("back_up27-10-2011_18-28.gbk"));
    const QStringList expected{
        QStringLiteral(" ==================== Backup begins ===================="),
        QString(),
        QStringLiteral(" =================== Backup ends ======================="),
        QStringLiteral(" фаил сохранен на ") + file + QStringLiteral("\r\n"),
    };
    EXPECT_EQ(logWithoutStamps(), expected);
    EXPECT_EQ(view.caption, QStringLiteral("/") + database + QStringLiteral("  ") + settings.server);
    EXPECT_FALSE(service.active());
    ASSERT_TRUE(QFileInfo(file).isFile());

    const QString restored = path(QStringLiteral("restored.fdb"));
    const ToolResult restore = runTool(QStringLiteral("gbak"),
                                       {QStringLiteral("-c"), QStringLiteral("-user"), settings.user,
                                        QStringLiteral("-password"), settings.password, file,
                                        onServer(restored)});
    ASSERT_EQ(restore.exitCode, 0) << restore.output.toStdString();
    const QString original = rows(database);
    EXPECT_TRUE(original.contains(QStringLiteral("third")));
    EXPECT_EQ(rows(restored), original);
}

TEST_F(BackupServerTest, TwoRunsInARowBothMakeTheirFile)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;

    backup.run();
    clock.advance(60);
    backup.run();

    EXPECT_EQ(view.log.size(), 8);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).isFile());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-29.gbk"))).isFile());
    EXPECT_TRUE(view.log.last().endsWith(QStringLiteral("back_up27-10-2011_18-29.gbk\r\n")));
}

struct RefusedStart {
    const char* name;
    void (*arrange)(RecordingBackupView&);
};

void PrintTo(const RefusedStart& c, std::ostream* out)
{
    *out << c.name;
}

class BackupRefusedStartTest : public BackupServerTest,
                               public ::testing::WithParamInterface<RefusedStart> {};

// What the server (or our own attach block) refuses before the backup begins is the one
// error line; the service is free again for the next run.
TEST_P(BackupRefusedStartTest, LogsTheErrorLineOnlyAndTheNextRunWorks)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;
    const RecordingBackupView good = view;
    GetParam().arrange(view);

    backup.run();

    EXPECT_EQ(logWithoutStamps(), QStringList{QStringLiteral(" ошибка бакапа!!!")});
    EXPECT_FALSE(service.active());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).exists());

    view.server = good.server;
    view.user = good.user;
    view.secret = good.secret;
    view.log.clear();
    backup.run();
    EXPECT_EQ(view.log.size(), 4);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).isFile());
}

const RefusedStart refusedStarts[] = {
    {"WrongPassword", [](RecordingBackupView& v) { v.secret += QStringLiteral("-wrong"); }},
    {"UnknownUser", [](RecordingBackupView& v) { v.user = QStringLiteral("NOBODY_HERE"); }},
    {"EmptyServer", [](RecordingBackupView& v) { v.server.clear(); }},
    {"NothingListening", [](RecordingBackupView& v) { v.server = QStringLiteral("localhost/1"); }},
    {"LoginTooLong", [](RecordingBackupView& v) { v.user = QString(300, QLatin1Char('U')); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupRefusedStartTest, ::testing::ValuesIn(refusedStarts),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailedBackup {
    const char* name;
    bool databaseExists;
    const char* folderBelowTest; // nullptr: the test's own folder
    const char* serverText;
};

void PrintTo(const FailedBackup& c, std::ostream* out)
{
    *out << c.name;
}

class BackupFailedReadTest : public BackupServerTest,
                             public ::testing::WithParamInterface<FailedBackup> {};

// The server accepts the request and then reports that it could not back up: the report
// reaches the general error handler with the server's text, and nothing claims the file was
// saved.
TEST_P(BackupFailedReadTest, ServerTextEscapesAndNoFileIsClaimed)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    if (GetParam().databaseExists)
        createDatabase(database);
    view.database = database;
    if (GetParam().folderBelowTest)
        view.folder = path(QString::fromLatin1(GetParam().folderBelowTest));

    try {
        backup.run();
        ADD_FAILURE() << "the run ended as if the backup had worked";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QLatin1String(GetParam().serverText)))
            << error.what();
    }

    EXPECT_EQ(logWithoutStamps(),
              QStringList{QStringLiteral(" ==================== Backup begins ====================")});
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
}

const FailedBackup failedBackups[] = {
    {"MissingDatabase", false, nullptr, "I/O error during \"open\" operation"},
    {"MissingFolder", true, "no-such-folder/", "cannot open backup file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupFailedReadTest, ::testing::ValuesIn(failedBackups),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
