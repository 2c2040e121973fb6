#include "LocalServerFixture.h"
#include "ScriptedRestoreView.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"

#include "firebird/Error.h"
#include "firebird/ServiceManager.h"
#include "restore/RestoreRun.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kStartFailedBox = QStringLiteral("message: ") + kRestoreStartFailed;

const QString kRowsQuery = QStringLiteral("SELECT ID, NAME FROM PEOPLE ORDER BY ID;");

class RestoreServerTest : public LocalServerFixture {
protected:
    void SetUp() override
    {
        LocalServerFixture::SetUp();
        view.loginText = testServer.user();
        view.passwordText = testServer.password();
        database = path(QStringLiteral("source.fdb"));
        testServer.createDatabase(database, QStringLiteral(
            "CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
            "INSERT INTO PEOPLE VALUES (1, 'Ada');\n"
            "INSERT INTO PEOPLE VALUES (2, 'Grace');\n"
            "INSERT INTO PEOPLE VALUES (3, 'Edsger');\n"));
        backup = backupWithBackupRun(database);
    }

    void restore(const QString& source, const QString& target)
    {
        journal.clear();
        view.log.clear();
        view.sourceText = source;
        view.targetText = target;
        RestoreRun(service, view).run();
    }

    QString writeFile(const QString& name, const QByteArray& content) const
    {
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("cannot write " + name.toStdString());
        return out.fileName();
    }

    // What every ending of a run leaves behind.
    void expectWindowReady() const
    {
        EXPECT_TRUE(view.restoreEnabled);
        EXPECT_EQ(view.busyDepth, 0);
        EXPECT_FALSE(service.active());
    }

    void expectRestored(const QString& target)
    {
        SCOPED_TRACE(target.toStdString());
        ASSERT_GE(view.log.size(), 3);
        EXPECT_EQ(view.log.first(), kRestoreBegins);
        // No marker: the empty line that ends the output is logged before the end banner.
        EXPECT_EQ(view.log[view.log.size() - 2], QString());
        EXPECT_EQ(view.log.last(), kRestoreEnds);
        EXPECT_EQ(testServer.isql(target, kRowsQuery), testServer.isql(database, kRowsQuery));
        expectWindowReady();
    }

    QStringList journal;
    ScriptedRestoreView view{journal};
    fb::ServiceManager service{"fbclient.dll"};
    QString database;
    QString backup;
};

TEST_F(RestoreServerTest, BackupOfTheBackupRunRestoresWithTheSameRowsTwiceInARow)
{
    const QString targets[] = {path(QStringLiteral("restored.gdb")), path(QStringLiteral("база=копия.gdb"))};
    for (const QString& target : targets) {
        restore(backup, target);
        expectRestored(target);
    }
    EXPECT_TRUE(testServer.isql(targets[0], kRowsQuery).contains(QLatin1String("Grace")));
}

TEST_F(RestoreServerTest, ExistingTargetIsRefusedAndLeftAsItWas)
{
    const QString target = path(QStringLiteral("restored.gdb"));
    restore(backup, target);
    expectRestored(target);
    const QByteArray before = contentOf(target);
    const QDateTime modified = QFileInfo(target).lastModified();

    restore(backup, target);

    EXPECT_EQ(journal, QStringList{QStringLiteral("message: ") + kExistingRestoreTarget});
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(contentOf(target), before);
    EXPECT_EQ(QFileInfo(target).lastModified(), modified);
    expectWindowReady();
}

enum class Ending {
    StartRefused, // "ошибка востановления!!!", nothing logged
    ReadFails,    // the server's text reaches the caller, the output so far is logged
    // The server checks the request in a thread of its own, which may fail before or after the
    // start returns: either of the two endings above.
    StartRefusedOrReadFails,
    ServersChoice // the server may report nothing at all; only the window's state is certain
};

struct FaultCase {
    const char* name;
    QString source;
    QString target;
    QString password;
    Ending ending;
    const char* serverText;
};

TEST_F(RestoreServerTest, FaultsLeaveTheWindowReadyForTheNextRestore)
{
    const QString password = testServer.password();
    const QByteArray good = contentOf(backup);
    ASSERT_FALSE(good.isEmpty());
    const FaultCase cases[] = {
        {"damaged backup", writeFile(QStringLiteral("damaged.gbk"), QByteArray(5000, 'x')),
         path(QStringLiteral("damaged.gdb")), password, Ending::ReadFails, "expected backup description record"},
        {"empty backup", writeFile(QStringLiteral("empty.gbk"), QByteArray()), path(QStringLiteral("empty.gdb")),
         password, Ending::ReadFails, "expected backup description record"},
        {"truncated backup", writeFile(QStringLiteral("truncated.gbk"), good.left(100)),
         path(QStringLiteral("truncated.gdb")), password, Ending::ServersChoice, ""},
        {"target folder missing", backup, path(QStringLiteral("no such folder/new.gdb")), password,
         Ending::ReadFails, "Error while trying to create file"},
        {"blank target", backup, QStringLiteral("   "), password, Ending::StartRefusedOrReadFails,
         "requires both input and output filenames"},
        {"wrong password", backup, path(QStringLiteral("refused.gdb")), password + QStringLiteral("x"),
         Ending::StartRefused, ""},
    };
    int attempt = 0;
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        view.passwordText = fault.password;
        QString escaped;
        try {
            restore(fault.source, fault.target);
        } catch (const fb::Error& error) {
            escaped = QString::fromLocal8Bit(error.what());
        }

        Ending ending = fault.ending;
        if (ending == Ending::StartRefusedOrReadFails)
            ending = escaped.isEmpty() ? Ending::StartRefused : Ending::ReadFails;
        switch (ending) {
        case Ending::StartRefused:
            EXPECT_EQ(view.boxes().last(), kStartFailedBox);
            EXPECT_TRUE(view.log.isEmpty());
            EXPECT_TRUE(escaped.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(fault.target));
            break;
        case Ending::ReadFails:
            EXPECT_TRUE(escaped.contains(QLatin1String(fault.serverText))) << escaped.toStdString();
            EXPECT_FALSE(view.boxes().contains(kStartFailedBox));
            ASSERT_FALSE(view.log.isEmpty());
            EXPECT_EQ(view.log.first(), kRestoreBegins);
            EXPECT_FALSE(view.log.contains(kRestoreEnds));
            EXPECT_FALSE(QFileInfo::exists(fault.target));
            break;
        case Ending::StartRefusedOrReadFails:
        case Ending::ServersChoice:
            break;
        }
        expectWindowReady();

        view.passwordText = password;
        const QString next = path(QStringLiteral("after-%1.gdb").arg(++attempt));
        restore(backup, next);
        expectRestored(next);
    }
}

} // namespace
