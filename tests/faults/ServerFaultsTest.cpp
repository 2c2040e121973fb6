#include "PortForwarder.h"
#include "ServerWindowTest.h"

#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"

#include "common/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/mount.h>

namespace {

class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)); }
};

// A file system of a few hundred kilobytes for one folder: a tmpfs mounted there where this
// process may mount (root, as in CI). Where it may not, /dev/full stands in for the backup file
// itself: every write to it fails with ENOSPC, as on a full disk.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=512k,mode=0777")
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

    // Where the disk is not a mount of its own: the backup file the run will name becomes a
    // link to /dev/full.
    bool standInFor(const QString& backupFile) const
    {
        return QFile::link(QStringLiteral("/dev/full"), backupFile);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Faults of the server, its disk, the backup files and the values typed, met through the window.
class ServerFaultsTest : public ServerWindowTest {};

TEST_F(ServerFaultsTest, AnUnreachableServerIsReportedAndTheNextRunWorksWithoutARestart)
{
    PortForwarder gate(server->port());
    ASSERT_NE(gate.port(), 0);
    serverEdit(*window->form)->setText(QStringLiteral("localhost/%1").arg(gate.port()));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const QString backups = folder->makeFolder(QStringLiteral("round %1").arg(round));

        window->clickBackup(backups + QLatin1Char('/'));
        expectBackupStartFailed();
        EXPECT_TRUE(QDir(backups).isEmpty());

        window->clickIndexSwitch();
        ASSERT_EQ(window->errors().size(), 1u);
        EXPECT_TRUE(window->errors()[0].contains(
            QStringLiteral("Unable to complete network request to host")))
            << window->errors()[0].toStdString();
        EXPECT_TRUE(window->questions().isEmpty());
        EXPECT_TRUE(window->readyForWork());

        ASSERT_TRUE(gate.open()) << std::strerror(errno);
        expectBackupWorks(backups);
        window->clickIndexSwitch();
        EXPECT_EQ(window->messages(), QStringList({kIndexesOff, kIndexesOn}));
        EXPECT_TRUE(window->errors().isEmpty());
        EXPECT_TRUE(window->readyForWork());
        gate.close();
    }
}

TEST_F(ServerFaultsTest, ABackupFolderTheServerCannotWriteIsReportedAndTheNextBackupWorks)
{
    // Ours, and closed to everyone else: the server runs as another user.
    const QString closed = folder->filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther));

    window->clickBackup(closed + QLatin1Char('/'));

    expectBackupRefusedAtTheStartOrWhileWriting(QStringLiteral("cannot open backup file"));
    EXPECT_TRUE(QDir(closed).isEmpty());
    expectBackupWorks(folder->makeFolder(QStringLiteral("open")));
}

TEST_F(ServerFaultsTest, AServerDiskThatFillsUpDuringTheBackupIsReportedAndTheNextBackupWorks)
{
    database = folder->filePath(QStringLiteral("large.fdb"));
    server->createStockDatabase(database, fillerTable(20000));
    const QString fillerRows =
        server->query(database, QStringLiteral("SELECT COUNT(*), SUM(id) FROM filler;"));

    // A fixed clock, so the file's name is known before the run.
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.clock = std::make_unique<FixedClock>();
    openWindow(std::move(components));
    const QString full = folder->makeFolder(QStringLiteral("full"));
    SmallDisk disk(full);
    if (!disk.mounted()) {
        ASSERT_TRUE(disk.standInFor(full + QStringLiteral("/back_up05-03-2024_9-7.gbk")));
        std::printf("no tmpfs mount allowed here: /dev/full stands in for the backup file\n");
    }

    window->clickBackup(full + QLatin1Char('/'));

    expectBackupFailedWhileWriting(QStringLiteral("free disk space exhausted"));
    EXPECT_EQ(server->query(database, QStringLiteral("SELECT COUNT(*), SUM(id) FROM filler;")),
        fillerRows);
    expectBackupWorks(folder->makeFolder(QStringLiteral("roomy")));
}

struct BrokenRestore {
    const char* name;
    QString source;
    QString target;
    // The server's text in the error handler's box, when the server refuses at the first read
    // and not already at the start (the one row it refuses is a target folder that does not
    // exist); none for a backup the window refuses itself because it is not whole: through the
    // service manager Firebird 3 restores a backup cut short without a word, into a database that
    // lacks what was cut off.
    const char* serverText;
};

TEST_F(ServerFaultsTest, BrokenBackupFilesAndAMissingFolderAreReportedAndTheNextRestoreWorks)
{
    const QString good = expectBackupWorks(folder->makeFolder(QStringLiteral("backups")));
    const QByteArray goodBytes = contentOf(good);
    ASSERT_GT(goodBytes.size(), 1000);
    const auto brokenFile = [this](const char* name, const QByteArray& content) {
        const QString file = folder->filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeContent(file, content));
        return file;
    };
    QByteArray damaged = goodBytes;
    damaged.replace(0, 64, QByteArray(64, 'x'));

    const BrokenRestore cases[] = {
        {"damaged backup", brokenFile("damaged.gbk", damaged),
            folder->filePath(QStringLiteral("damaged.gdb")), nullptr},
        {"empty backup", brokenFile("empty.gbk", QByteArray()),
            folder->filePath(QStringLiteral("empty.gdb")), nullptr},
        {"target folder missing", good, folder->filePath(QStringLiteral("no such folder/new.gdb")),
            "Error while trying to create file"},
        // Cut inside the table definitions; the rest of the file is padding.
        {"truncated backup", brokenFile("truncated.gbk", goodBytes.left(goodBytes.size() / 4)),
            folder->filePath(QStringLiteral("truncated.gdb")), nullptr},
    };
    int attempt = 0;
    for (const BrokenRestore& broken : cases) {
        SCOPED_TRACE(broken.name);
        const QByteArray sourceBytes = contentOf(broken.source);

        window->clickRestore(broken.source, broken.target);

        const QStringList log = window->logLines();
        if (broken.serverText == nullptr) {
            EXPECT_EQ(window->messages(), QStringList(kBrokenRestoreSource));
            EXPECT_TRUE(window->questions().isEmpty());
            EXPECT_TRUE(window->errors().isEmpty());
            EXPECT_TRUE(log.isEmpty());
        } else if (window->errors().isEmpty()) {
            // The server checks the request in a thread of its own and may refuse it at the start.
            EXPECT_EQ(server->unexpectedMoment(LateRefusal::RestoreIntoMissingFolder, true), "");
            EXPECT_EQ(window->messages(),
                (QStringList{restoreSummary(broken.source, broken.target), kRestoreStartFailed}));
            EXPECT_TRUE(log.isEmpty());
        } else {
            EXPECT_EQ(server->unexpectedMoment(LateRefusal::RestoreIntoMissingFolder, false), "");
            EXPECT_EQ(
                window->messages(), QStringList(restoreSummary(broken.source, broken.target)));
            EXPECT_EQ(log.value(0), kRestoreBegins);
            ASSERT_EQ(window->errors().size(), 1u);
            EXPECT_TRUE(window->errors()[0].contains(QString::fromLatin1(broken.serverText)))
                << window->errors()[0].toStdString();
            EXPECT_FALSE(log.contains(kRestoreEnds));
        }
        EXPECT_FALSE(QFileInfo::exists(broken.target));
        EXPECT_TRUE(window->readyForWork());
        EXPECT_EQ(contentOf(broken.source), sourceBytes);

        expectRestoreWorks(good, folder->filePath(QStringLiteral("after %1.gdb").arg(++attempt)));
    }
}

TEST_F(ServerFaultsTest, AnExistingRestoreTargetIsRefusedAndKeptByteForByte)
{
    const QString good = expectBackupWorks(folder->makeFolder(QStringLiteral("backups")));
    // The worst choice there is: the live database itself.
    const QByteArray before = contentOf(database);
    ASSERT_FALSE(before.isEmpty());

    window->clickRestore(good, database);

    EXPECT_EQ(window->messages(), QStringList(kExistingRestoreTarget));
    EXPECT_TRUE(window->questions().isEmpty());
    EXPECT_TRUE(window->logLines().isEmpty());
    EXPECT_TRUE(window->readyForWork());
    EXPECT_EQ(contentOf(database), before);
    EXPECT_EQ(server->stockRows(database), FaultServer::expectedStockRows());
}

// The file `stem`, padded with Cyrillic letters (and one Latin letter for an odd byte), then
// `extension`, in `folder`: `bytes` bytes of UTF-8 in all.
QString pathOfLength(
    const QString& folder, const QString& stem, const QString& extension, int bytes)
{
    QString path = folder + QLatin1Char('/') + stem;
    const auto size = [&] { return int((path + extension).toUtf8().size()); };
    if ((bytes - size()) % 2 != 0)
        path += QLatin1Char('x');
    while (size() < bytes)
        path += QChar(0x0436);
    return path + extension;
}

// The server keeps the database name in the backup behind a one-byte length: the name sent,
// "/" and the database file, may take 255 bytes at most.
const int kLongestDatabaseFile = 254;

TEST_F(ServerFaultsTest, LongPathsWithEqualsBlanksAndCyrillicReachTheServerWhole)
{
    // Each name well inside the 255 bytes of one file name; the backup file and the restored
    // database past the 255 bytes of a one-byte length.
    const QString nested =
        QStringLiteral("учёт = склад/ещё одна папка с пробелами = и знаком равенства/"
                       "третий уровень вложенности, чтобы путь к файлу стал заметно длиннее");
    const QString databaseFolder = folder->makeFolder(QStringLiteral("базы = учёт"));
    const QString longDatabase = pathOfLength(databaseFolder, QStringLiteral("основная база = "),
        QStringLiteral(".fdb"), kLongestDatabaseFile);
    server->createStockDatabase(longDatabase);
    databaseEdit(*window->form)->setText(longDatabase);

    const QString backupFolder = folder->makeFolder(QStringLiteral("копии = ночь/") + nested);
    const QString backup = expectBackupWorks(backupFolder);
    ASSERT_GT(backup.toUtf8().size(), 300);

    const QString restored =
        folder->makeFolder(nested) + QStringLiteral("/восстановлено = копия от ночи.gdb");
    ASSERT_GT(restored.toUtf8().size(), 300);
    expectRestoreWorks(backup, restored);

    databaseEdit(*window->form)->setText(restored);
    window->clickIndexSwitch();
    EXPECT_EQ(window->messages(), QStringList({kIndexesOff, kIndexesOn}));
    EXPECT_TRUE(window->errors().isEmpty())
        << window->errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->readyForWork());
}

// Firebird 3.0.11 writes a longer database name cut to 255 bytes with its full length before
// it, says so in one output line, ends the backup normally, and the file it wrote can never be
// restored ("Expected database description record"), so the backup run refuses such a name
// at its start.
TEST_F(ServerFaultsTest, ADatabaseNameTheServerCannotKeepInTheBackupIsRefusedAtTheStart)
{
    const QString longDatabase = pathOfLength(folder->makeFolder(QStringLiteral("базы = учёт")),
        QStringLiteral("основная база = "), QStringLiteral(".fdb"), kLongestDatabaseFile + 1);
    server->createStockDatabase(longDatabase);
    databaseEdit(*window->form)->setText(longDatabase);
    const QString backups = folder->makeFolder(QStringLiteral("backups"));

    window->clickBackup(backups + QLatin1Char('/'));

    expectBackupStartFailed();
    EXPECT_TRUE(QDir(backups).isEmpty());
}

struct OverlongCredential {
    const char* name;
    std::function<void(TF_Backup&, const QString&)> set;
    QString indexSwitchError;
};

TEST_F(ServerFaultsTest, ValuesPastTheirLengthFieldsAreRefusedBeforeAnythingIsSent)
{
    // One byte more than a one-byte length holds; far more than a two-byte one holds (three
    // bytes a character), and more than the signed two bytes of a connection string.
    const QString pastOneByte(256, QLatin1Char('L'));
    const QString pastTwoBytes(32767, QChar(0x20AC));
    const QString pastConnectionString(20000, QChar(0x20AC));
    const QString backups = folder->makeFolder(QStringLiteral("backups"));
    // Never read: every start below is refused before the server is asked. Whole, so that the
    // run gets as far as the start.
    const QString anyBackup = folder->filePath(QStringLiteral("any.gbk"));
    ASSERT_TRUE(writeContent(anyBackup, BackupBytes::smallestWhole()));
    const QString target = folder->filePath(QStringLiteral("never.gdb"));
    const auto fresh = [&] {
        window->fillConnection(server->server(), database, server->user(), server->password());
        backupFolderEdit(*window->form)->setText(backups + QLatin1Char('/'));
    };

    const OverlongCredential credentials[] = {
        {"login", [](TF_Backup& w, const QString& v) { loginEdit(w)->setText(v); },
            QStringLiteral("Parameter too long: user_name")},
        {"password", [](TF_Backup& w, const QString& v) { passwordEdit(w)->setText(v); },
            QStringLiteral("Parameter too long: password")},
    };
    for (const OverlongCredential& credential : credentials) {
        SCOPED_TRACE(credential.name);
        fresh();
        credential.set(*window->form, pastOneByte);

        window->clickBackup(backups + QLatin1Char('/'));
        expectBackupStartFailed();

        window->clickIndexSwitch();
        EXPECT_EQ(window->errors(), QStringList(credential.indexSwitchError));
        EXPECT_TRUE(window->questions().isEmpty());
        EXPECT_TRUE(window->readyForWork());

        window->clickRestore(anyBackup, target);
        EXPECT_EQ(window->messages().value(1), kRestoreStartFailed);
        EXPECT_TRUE(window->logLines().isEmpty());
        EXPECT_TRUE(window->readyForWork());
    }

    fresh();
    databaseEdit(*window->form)->setText(pastTwoBytes);
    window->clickBackup(backups + QLatin1Char('/'));
    expectBackupStartFailed();

    fresh();
    window->clickBackup(pastTwoBytes);
    expectBackupStartFailed();

    fresh();
    databaseEdit(*window->form)->setText(pastConnectionString);
    window->clickIndexSwitch();
    EXPECT_EQ(window->errors(), QStringList(QStringLiteral("Connection string too long")));
    EXPECT_TRUE(window->readyForWork());

    fresh();
    window->clickRestore(anyBackup, pastTwoBytes);
    EXPECT_EQ(window->messages().value(1), kRestoreStartFailed);
    EXPECT_TRUE(window->readyForWork());

    EXPECT_TRUE(QDir(backups).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    fresh();
    expectBackupWorks(backups);
}

} // namespace
