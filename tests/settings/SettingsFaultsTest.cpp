#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/OrdinaryUser.h"
#include "support/WindowUnderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

const QByteArray kSavedFile =
    "srv/3050\r\n/data/base.fdb\r\n01.02.2020 03:04:05\r\n01.02.2020 00:10:00\r\nALL\r\n/backups/\r\n";

const Controls kDesignValues = designControls();
const Controls kSavedValues{QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"),
                            wallClock(QDate(2020, 2, 1), QTime(3, 4, 5)), wallClock(QDate(2020, 2, 1), QTime(0, 10)),
                            false, true, QStringLiteral("/backups/")};

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadOther;
constexpr QFile::Permissions kOpenToLookInto = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadOther | QFile::ExeOther;

// The file the settings lines of `loaded` make once the server field reads `server`.
QByteArray withServer(const QByteArray& loaded, const QByteArray& server)
{
    return server + loaded.mid(loaded.indexOf("\r\n"));
}

// One way for a close not to get its file written.
struct UnwritableCase {
    const char* name;
    // Lays out the files as root would have left them and gives the path of the settings file.
    std::function<QString(const QString& folder)> prepare;
    bool ordinaryUser;     // permissions must bind the window for this case
    QByteArray loaded;     // the file the start reads; the design values' file when there is none
    Controls values;       // what the start makes of it
    const char* reason;    // the system's words the box ends with; nullptr: any
    // What must be left where the file should have gone, checked as root.
    std::function<void(const QString& path)> expectLeftAlone;
    // Takes the cause away, as the user would before closing again; nullptr: the case ends
    // with the failed close.
    std::function<void(const QString& path)> mend;
};

// Faults of the settings file met through the real window: what the user is told, that nothing
// of the user's is lost, and that the window goes on working.
class SettingsFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "ru_RU.UTF-8");
        ASSERT_TRUE(dir.isValid());
        // Open to look into for the ordinary user, closed to writing.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), kOpenToLookInto));
    }

    // The window still does its work: the schedule ticks and shows its count and interval.
    static void expectTicking(WindowUnderTest& window)
    {
        window.tick();
        const int interval = window.form->DTP_ALL->value().time().msecsSinceStartOfDay() / 1000;
        EXPECT_EQ(window.form->windowTitle(), QStringLiteral("1//%1").arg(interval));
    }

    // What a start reads after a close that went through: the values the window held, and no
    // message. Six whole lines, each ending in CR LF, are what makes that so.
    void expectReadBackWhole(const Controls& expected)
    {
        const QByteArray file = contentOf(path);
        EXPECT_TRUE(file.endsWith("\r\n"));
        EXPECT_EQ(file.count("\r\n"), 6) << file.toStdString();
        WindowUnderTest next(path);
        EXPECT_TRUE(next.dialogs.shown.empty());
        EXPECT_EQ(controlsOf(*next.form), expected);
    }

    // The close fails: the box names the file and the system's reason, the window stays open
    // with the settings lines in its log, the schedule goes on, and nothing is written where it
    // should not be. Once the cause is gone, a later close writes the file.
    void expectCloseRefused(const UnwritableCase& c)
    {
        SCOPED_TRACE(c.name);
        const QString casePath = c.prepare(dir.path());
        std::optional<OrdinaryUser> user;
        if (c.ordinaryUser) {
            user.emplace();
            ASSERT_TRUE(user->bound());
        }
        WindowUnderTest window(casePath);
        ASSERT_TRUE(window.dialogs.shown.empty());
        EXPECT_EQ(controlsOf(*window.form), c.values);
        window.form->Edit1->setText(QStringLiteral("changed"));

        EXPECT_FALSE(window.form->close());

        EXPECT_TRUE(window.form->isVisible());
        ASSERT_EQ(window.errors().size(), 1u);
        const QString start = kCannotWriteSettings + QStringLiteral(" \"%1\": ").arg(casePath);
        if (c.reason)
            EXPECT_EQ(window.errors()[0], start + QLatin1String(c.reason));
        else
            EXPECT_TRUE(window.errors()[0].startsWith(start)) << window.errors()[0].toStdString();
        EXPECT_EQ(window.form->logText(), QString::fromLocal8Bit(withServer(c.loaded, "changed")));
        expectTicking(window);

        user.reset();
        c.expectLeftAlone(casePath);
        if (!c.mend)
            return;
        c.mend(casePath);
        window.form->Edit1->setText(QStringLiteral("changed meanwhile"));

        EXPECT_TRUE(window.form->close());

        EXPECT_FALSE(window.form->isVisible());
        EXPECT_EQ(window.dialogs.shown.size(), 1u);
        EXPECT_EQ(contentOf(casePath), withServer(c.loaded, "changed meanwhile"));
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("setings.ini"));
};

// A file the start cannot read goes to the general error handler with its path and the system's
// reason; the window opens with its design values and leaves the file alone.
TEST_F(SettingsFaultsTest, AFileTheUserCannotReadIsReportedAndTheWindowOpensWithItsDesignValues)
{
    ASSERT_TRUE(writeContent(path, kSavedFile));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    {
        OrdinaryUser user;
        ASSERT_TRUE(user.bound());

        WindowUnderTest window(path);

        ASSERT_EQ(window.dialogs.shown.size(), 1u);
        EXPECT_EQ(window.dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
        EXPECT_EQ(window.errors(),
                  QStringList(kCannotOpenSettings + QStringLiteral(" \"%1\": Permission denied").arg(path)));
        EXPECT_EQ(controlsOf(*window.form), kDesignValues);
        EXPECT_TRUE(window.form->logText().isEmpty());
        expectTicking(window);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(contentOf(path), kSavedFile);
}

TEST_F(SettingsFaultsTest, AFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    const UnwritableCase cases[] = {
        {"folder below a regular file",
         [](const QString& folder) {
             // Not even root can create a file below a regular file.
             const QString program = folder + QStringLiteral("/program");
             EXPECT_TRUE(writeContent(program, "in the way"));
             return program + QStringLiteral("/setings.ini");
         },
         false, kDesignSettingsFile, kDesignValues, "Not a directory",
         [](const QString& settingsFile) { EXPECT_EQ(contentOf(QFileInfo(settingsFile).path()), "in the way"); },
         [](const QString& settingsFile) {
             const QString program = QFileInfo(settingsFile).path();
             ASSERT_TRUE(QFile::remove(program));
             ASSERT_TRUE(QDir().mkdir(program));
         }},
        {"read-only file in a read-only folder",
         [](const QString& folder) {
             const QString sub = folder + QStringLiteral("/readonly");
             EXPECT_TRUE(QDir().mkdir(sub));
             const QString file = sub + QStringLiteral("/setings.ini");
             EXPECT_TRUE(writeContent(file, kSavedFile));
             EXPECT_TRUE(QFile::setPermissions(file, kReadOnly));
             EXPECT_TRUE(QFile::setPermissions(sub, kReadOnly | QFile::ExeOwner | QFile::ExeOther));
             return file;
         },
         true, kSavedFile, kSavedValues, "Permission denied",
         [](const QString& settingsFile) {
             EXPECT_EQ(contentOf(settingsFile), kSavedFile);
             EXPECT_TRUE(QFile::setPermissions(QFileInfo(settingsFile).path(), kOpenToLookInto));
         },
         nullptr},
        // The folder would take a new file in its place; the user's read-only mark still holds.
        {"read-only file in a folder the user may write",
         [](const QString& folder) {
             const QString open = folder + QStringLiteral("/open");
             EXPECT_TRUE(QDir().mkdir(open));
             EXPECT_EQ(chmod(QFile::encodeName(open).constData(), 0777), 0);
             const QString file = open + QStringLiteral("/setings.ini");
             EXPECT_TRUE(writeContent(file, kSavedFile));
             EXPECT_TRUE(QFile::setPermissions(file, kReadOnly));
             return file;
         },
         true, kSavedFile, kSavedValues, "Permission denied",
         [](const QString& settingsFile) {
             EXPECT_EQ(contentOf(settingsFile), kSavedFile);
             EXPECT_EQ(QDir(QFileInfo(settingsFile).path()).entryList(QDir::Files | QDir::Hidden),
                       QStringList("setings.ini"));
         },
         nullptr},
        {"folder in place of the file",
         [](const QString& folder) {
             const QString file = folder + QStringLiteral("/setings.ini");
             EXPECT_TRUE(QDir().mkdir(file));
             EXPECT_TRUE(writeContent(file + QStringLiteral("/kept.txt"), "the user's own"));
             return file;
         },
         false, kDesignSettingsFile, kDesignValues, nullptr,
         [](const QString& settingsFile) {
             EXPECT_TRUE(QFileInfo(settingsFile).isDir());
             EXPECT_EQ(QDir(settingsFile).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                       QStringList("kept.txt"));
             EXPECT_EQ(contentOf(settingsFile + QStringLiteral("/kept.txt")), "the user's own");
         },
         nullptr},
    };
    for (const UnwritableCase& c : cases)
        expectCloseRefused(c);
}

// The folder takes the new file and the write goes through; only putting it in the place of
// another user's file fails, at the very end, and must be told all the same.
TEST_F(SettingsFaultsTest, AFileThatCannotTakeTheNewContentsAtTheEndKeepsTheWindowOpen)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can leave a file of another user for this user";
    expectCloseRefused(
        {"another user's file in a folder everyone may write",
         [](const QString& folder) {
             const QString shared = folder + QStringLiteral("/shared");
             EXPECT_TRUE(QDir().mkdir(shared));
             EXPECT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
             const QString file = shared + QStringLiteral("/setings.ini");
             EXPECT_TRUE(writeContent(file, kSavedFile));
             EXPECT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
             return file;
         },
         true, kSavedFile, kSavedValues, "Operation not permitted",
         [](const QString& settingsFile) {
             EXPECT_EQ(contentOf(settingsFile), kSavedFile);
             EXPECT_EQ(QDir(QFileInfo(settingsFile).path()).entryList(QDir::Files | QDir::Hidden),
                       QStringList("setings.ini"));
         },
         nullptr});
}

struct CutFile {
    const char* name;
    QByteArray content;
    bool message;
    Controls loaded;
};

TEST_F(SettingsFaultsTest, AFileCutOffInTheMiddleOfALineLoadsWhatItHoldsAndTheNextCloseWritesItWhole)
{
    const auto cut = [](const char* end) { return kSavedFile.left(kSavedFile.indexOf(end)); };
    const CutFile cases[] = {
        {"in the daily time", cut(":04:05"), true,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kDesignValues.dailyTime, kDesignValues.interval,
          true, false, kDesignValues.folder}},
        {"in the interval", cut("0 00:10"), true,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kSavedValues.dailyTime, kDesignValues.interval,
          true, false, kDesignValues.folder}},
        {"in the mode", cut("LL\r\n"), false,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kSavedValues.dailyTime, kSavedValues.interval,
          false, false, QString()}},
        {"in the folder", cut("ckups/"), false,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kSavedValues.dailyTime, kSavedValues.interval,
          false, true, QStringLiteral("/ba")}},
        {"between CR and LF", kSavedFile.left(kSavedFile.size() - 1), false, kSavedValues},
    };
    for (const CutFile& file : cases) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(writeContent(path, file.content));
        Controls closed = file.loaded;
        {
            WindowUnderTest window(path);
            EXPECT_EQ(window.messages(), file.message ? QStringList(kSettingsReadFailure) : QStringList());
            EXPECT_TRUE(window.errors().isEmpty());
            EXPECT_EQ(controlsOf(*window.form), file.loaded);
            EXPECT_TRUE(window.form->logText().isEmpty());
            // A file without its mode line loses the folder at the start after next.
            if (!file.loaded.dailySelected && !file.loaded.intervalSelected)
                window.form->RB_ALL->setChecked(true);
            closed.intervalSelected = window.form->RB_ALL->isChecked();
            EXPECT_TRUE(window.form->close());
        }
        expectReadBackWhole(closed);
    }
}

TEST_F(SettingsFaultsTest, AFileOfMegabytesIsNotLoadedAndTheNextCloseReplacesIt)
{
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"lines after the six", kSavedFile + QByteArray("junk that is not a setting\r\n").repeated(300000)},
        {"one line of megabytes", withServer(kSavedFile, QByteArray(4 * 1024 * 1024, 's'))},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(writeContent(path, file.content));
        WindowUnderTest window(path);
        EXPECT_EQ(window.messages(), QStringList(kSettingsReadFailure));
        EXPECT_TRUE(window.errors().isEmpty());
        EXPECT_EQ(controlsOf(*window.form), kDesignValues);
        EXPECT_TRUE(window.form->logText().isEmpty());
        expectTicking(window);
        EXPECT_TRUE(window.form->close());
        EXPECT_EQ(contentOf(path), kDesignSettingsFile);
    }

    // Up to 1 MiB it is a settings file, one long line included: the field takes what it holds
    // of it, the lines after it load.
    const QByteArray longServer(1024 * 1024 - kSavedFile.size() + QByteArray("srv/3050").size(), 's');
    ASSERT_TRUE(writeContent(path, withServer(kSavedFile, longServer)));
    ASSERT_EQ(QFileInfo(path).size(), 1024 * 1024);
    WindowUnderTest window(path);
    EXPECT_TRUE(window.dialogs.shown.empty());
    Controls rest = kSavedValues;
    rest.server = QString::fromLatin1(longServer.left(window.form->Edit1->maxLength()));
    EXPECT_EQ(controlsOf(*window.form), rest);
    expectTicking(window);
}

TEST_F(SettingsFaultsTest, NulBytesStayInTheirLineAndTheOtherLinesLoad)
{
    QByteArray withNuls = kSavedFile;
    withNuls.replace("srv/3050", QByteArray("srv\0/3050", 9));
    withNuls.replace("/backups/", QByteArray("/back\0ups/", 10));
    ASSERT_TRUE(writeContent(path, withNuls));
    Controls loaded = kSavedValues;
    loaded.server = QString::fromUtf8(QByteArray("srv\0/3050", 9));
    loaded.folder = QString::fromUtf8(QByteArray("/back\0ups/", 10));
    {
        WindowUnderTest window(path);
        EXPECT_TRUE(window.dialogs.shown.empty());
        EXPECT_EQ(controlsOf(*window.form), loaded);
        EXPECT_TRUE(window.form->close());
    }
    EXPECT_EQ(contentOf(path), withNuls);

    // In a time line the NUL makes it unreadable, as any other stray character would.
    QByteArray badTime = kSavedFile;
    badTime.replace("03:04:05", QByteArray("03:04\0:05", 9));
    ASSERT_TRUE(writeContent(path, badTime));
    WindowUnderTest window(path);
    EXPECT_EQ(window.messages(), QStringList(kSettingsReadFailure));
    EXPECT_EQ(controlsOf(*window.form), (Controls{kSavedValues.server, kSavedValues.database, kDesignValues.dailyTime,
                                                  kDesignValues.interval, true, false, kDesignValues.folder}));
    expectTicking(window);
}

} // namespace
