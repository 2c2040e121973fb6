#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/OrdinaryUser.h"
#include "support/WindowUnderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSavedFile = "srv/3050\r\n/data/base.fdb\r\n01.02.2020 03:04:05\r\n01.02.2020 "
                              "00:10:00\r\nALL\r\n/backups/\r\n";

const Controls kDesignValues = designControls();
const Controls kSavedValues{QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"),
    wallClock(QDate(2020, 2, 1), QTime(3, 4, 5)), wallClock(QDate(2020, 2, 1), QTime(0, 10)), false,
    true, QStringLiteral("/backups/")};

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadOther;
constexpr QFile::Permissions kOpenToLookInto =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;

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
    bool ordinaryUser; // permissions must bind the window for this case
    QByteArray loaded; // the file the start reads; the design values' file when there is none
    Controls values; // what the start makes of it
    int reason; // the error whose system text the box ends with; 0: any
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
        const int interval =
            intervalPicker(*window.form)->value().time().msecsSinceStartOfDay() / 1000;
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
        serverEdit(*window.form)->setText(QStringLiteral("changed"));

        EXPECT_FALSE(window.form->close());

        EXPECT_TRUE(window.form->isVisible());
        ASSERT_EQ(window.errors().size(), 1u);
        const QString start = kCannotWriteSettings + QStringLiteral(" \"%1\": ").arg(casePath);
        if (c.reason != 0)
            EXPECT_EQ(window.errors()[0], start + qt_error_string(c.reason));
        else
            EXPECT_TRUE(window.errors()[0].startsWith(start)) << window.errors()[0].toStdString();
        EXPECT_EQ(window.form->logText(), QString::fromLocal8Bit(withServer(c.loaded, "changed")));
        expectTicking(window);

        user.reset();
        c.expectLeftAlone(casePath);
        if (!c.mend)
            return;
        c.mend(casePath);
        serverEdit(*window.form)->setText(QStringLiteral("changed meanwhile"));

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
            QStringList(kCannotOpenSettings
                + QStringLiteral(" \"%1\": %2").arg(path, qt_error_string(EACCES))));
        EXPECT_EQ(controlsOf(*window.form), kDesignValues);
        EXPECT_TRUE(window.form->logText().isEmpty());
        expectTicking(window);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(contentOf(path), kSavedFile);
}

// A FIFO given as the settings file would hold the start until a writer came, and a close would
// put a regular file in its place, cutting off whatever reads it. The start refuses it with the
// reason, every close refuses to replace it, and the window goes on with its design values.
TEST_F(SettingsFaultsTest, AFifoAsTheSettingsFileIsRefusedAndNeverReplaced)
{
    const QString fifo = dir.filePath(QStringLiteral("sales.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString reason = QStringLiteral("это именованный канал, а не файл");

    WindowUnderTest window(fifo);

    EXPECT_EQ(window.errors(),
        QStringList(kCannotOpenSettings + QStringLiteral(" \"%1\": %2").arg(fifo, reason)));
    EXPECT_EQ(controlsOf(*window.form), kDesignValues);
    expectTicking(window);
    window.clear();
    EXPECT_FALSE(window.form->close());
    EXPECT_EQ(window.errors(),
        QStringList(kCannotWriteSettings + QStringLiteral(" \"%1\": %2").arg(fifo, reason)));
    EXPECT_TRUE(window.form->isVisible());
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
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
            false, kDesignSettingsFile, kDesignValues, ENOTDIR,
            [](const QString& settingsFile) {
                EXPECT_EQ(contentOf(QFileInfo(settingsFile).path()), "in the way");
            },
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
                EXPECT_TRUE(
                    QFile::setPermissions(sub, kReadOnly | QFile::ExeOwner | QFile::ExeOther));
                return file;
            },
            true, kSavedFile, kSavedValues, EACCES,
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
            true, kSavedFile, kSavedValues, EACCES,
            [](const QString& settingsFile) {
                EXPECT_EQ(contentOf(settingsFile), kSavedFile);
                EXPECT_EQ(
                    QDir(QFileInfo(settingsFile).path()).entryList(QDir::Files | QDir::Hidden),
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
            false, kDesignSettingsFile, kDesignValues, 0,
            [](const QString& settingsFile) {
                EXPECT_TRUE(QFileInfo(settingsFile).isDir());
                EXPECT_EQ(QDir(settingsFile)
                              .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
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
    expectCloseRefused({"another user's file in a folder everyone may write",
        [](const QString& folder) {
            const QString shared = folder + QStringLiteral("/shared");
            EXPECT_TRUE(QDir().mkdir(shared));
            EXPECT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
            const QString file = shared + QStringLiteral("/setings.ini");
            EXPECT_TRUE(writeContent(file, kSavedFile));
            EXPECT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
            return file;
        },
        true, kSavedFile, kSavedValues, EPERM,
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

TEST_F(
    SettingsFaultsTest, AFileCutOffInTheMiddleOfALineLoadsWhatItHoldsAndTheNextCloseWritesItWhole)
{
    const auto cut = [](const char* end) { return kSavedFile.left(kSavedFile.indexOf(end)); };
    // The time lines that are cut or missing keep the window's values; the missing mode and
    // folder lines read as empty, as the lines a file does not have always do.
    const CutFile cases[] = {
        {"in the daily time", cut(":04:05"), true,
            {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kDesignValues.dailyTime,
                kDesignValues.interval, false, false, QString()}},
        {"in the interval", cut("0 00:10"), true,
            {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kSavedValues.dailyTime,
                kDesignValues.interval, false, false, QString()}},
        {"in the mode", cut("LL\r\n"), false,
            {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kSavedValues.dailyTime,
                kSavedValues.interval, false, false, QString()}},
        {"in the folder", cut("ckups/"), false,
            {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), kSavedValues.dailyTime,
                kSavedValues.interval, false, true, QStringLiteral("/ba")}},
        {"between CR and LF", kSavedFile.left(kSavedFile.size() - 1), false, kSavedValues},
    };
    for (const CutFile& file : cases) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(writeContent(path, file.content));
        Controls closed = file.loaded;
        {
            WindowUnderTest window(path);
            EXPECT_EQ(window.messages(),
                file.message ? QStringList(kSettingsReadFailure) : QStringList());
            EXPECT_TRUE(window.errors().isEmpty());
            EXPECT_EQ(controlsOf(*window.form), file.loaded);
            EXPECT_TRUE(window.form->logText().isEmpty());
            // A file without its mode line loses the folder at the start after next.
            if (!file.loaded.dailySelected && !file.loaded.intervalSelected)
                intervalRadio(*window.form)->setChecked(true);
            closed.intervalSelected = intervalRadio(*window.form)->isChecked();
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
        {"lines after the six",
            kSavedFile + QByteArray("junk that is not a setting\r\n").repeated(300000)},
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

    // Up to 1 MiB it is a settings file, one long line included. A field that cannot hold that
    // line whole keeps its own value, and the user is told; the lines after it load.
    const QByteArray longServer(
        1024 * 1024 - kSavedFile.size() + QByteArray("srv/3050").size(), 's');
    ASSERT_TRUE(writeContent(path, withServer(kSavedFile, longServer)));
    ASSERT_EQ(QFileInfo(path).size(), 1024 * 1024);
    WindowUnderTest window(path);
    EXPECT_EQ(window.messages(), QStringList(kSettingsReadFailure));
    Controls rest = kSavedValues;
    rest.server = kDesignValues.server;
    EXPECT_EQ(controlsOf(*window.form), rest);
    expectTicking(window);
}

// What the window cannot hold as the file has it is never changed behind the user's back: a line
// in another encoding than UTF-8 (cp1251 here) or longer than its field holds keeps the field's
// own value, with the message that the next close rewrites the settings. Whatever the window can
// hold goes back into the file byte for byte.
TEST_F(SettingsFaultsTest,
    ALineTheWindowCannotHoldIsRefusedWithTheMessageAndTheRestGoesBackByteForByte)
{
    const QString longest(32767, u'д');
    const struct {
        const char* name;
        QByteArray database;
        bool refused;
    } cases[] = {
        {"cp1251", "d:\\\xe1\xe0\xe7\xfb\\base.gdb", true},
        {"cp1251 letters that look like UTF-8's", "/data/\xd0\xe0\xf1\xf7\xb8\xf2.fdb", true},
        {"UTF-8 of the longest line a field holds", longest.toUtf8(), false},
        {"one character past it", (longest + u'д').toUtf8(), true},
        {"900 KB of it", QByteArray(900 * 1024, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = kSavedFile;
        file.replace("/data/base.fdb", c.database);
        ASSERT_TRUE(writeContent(path, file));
        {
            WindowUnderTest window(path);
            EXPECT_EQ(
                window.messages(), c.refused ? QStringList(kSettingsReadFailure) : QStringList());
            Controls loaded = kSavedValues;
            loaded.database = c.refused ? kDesignValues.database : QString::fromUtf8(c.database);
            EXPECT_EQ(controlsOf(*window.form), loaded);
            EXPECT_TRUE(window.form->close());
        }
        QByteArray rewritten = kSavedFile;
        if (c.refused)
            rewritten.replace("/data/base.fdb", kDesignValues.database.toUtf8());
        else
            rewritten.replace("/data/base.fdb", c.database);
        EXPECT_EQ(contentOf(path), rewritten);
    }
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

    // In a time line the NUL makes it unreadable, as any other stray character would; the lines
    // after it load all the same.
    QByteArray badTime = kSavedFile;
    badTime.replace("03:04:05", QByteArray("03:04\0:05", 9));
    ASSERT_TRUE(writeContent(path, badTime));
    WindowUnderTest window(path);
    EXPECT_EQ(window.messages(), QStringList(kSettingsReadFailure));
    Controls rest = kSavedValues;
    rest.dailyTime = kDesignValues.dailyTime;
    EXPECT_EQ(controlsOf(*window.form), rest);
    expectTicking(window);
}

// Characters that the log takes for the end of a paragraph (U+2029, and U+FDD0 and U+FDD1, which
// mark frames in a text document) are no line breaks of the file: each stays in its field at a
// start and goes back into its own line at a close.
TEST_F(SettingsFaultsTest, ParagraphAndFrameMarksStayInTheirLine)
{
    QByteArray marked = kSavedFile;
    marked.replace("srv/3050", u8"srv\u2029/3050");
    marked.replace("/data/base.fdb", u8"/data/\ufdd0base\ufdd1.fdb");
    ASSERT_TRUE(writeContent(path, marked));
    Controls loaded = kSavedValues;
    loaded.server = QStringLiteral("srv\u2029/3050");
    loaded.database = QStringLiteral("/data/\ufdd0base\ufdd1.fdb");
    {
        WindowUnderTest window(path);
        EXPECT_TRUE(window.dialogs.shown.empty());
        EXPECT_EQ(controlsOf(*window.form), loaded);
        EXPECT_TRUE(window.form->close());
    }
    EXPECT_EQ(contentOf(path), marked);
}

} // namespace
