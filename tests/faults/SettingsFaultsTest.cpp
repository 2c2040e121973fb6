#include "FileContent.h"
#include "WindowUnderTest.h"

#include "app/TimePicker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString readFailureMessage =
    QStringLiteral("Ошибка чтения настроек , после закрытия настройки пересохранятся");
const QByteArray designFile =
    "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n";
const QByteArray savedFile =
    "srv/3050\r\n/data/base.fdb\r\n01.02.2020 03:04:05\r\n01.02.2020 00:10:00\r\nALL\r\n/backups/\r\n";

// The program as an ordinary user runs it, for whom file permissions hold: root reads and
// writes any file, so a test run as root takes on the effective user and group "nobody" while
// this lives. Files made before stay root's.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        const passwd* nobody = getpwnam("nobody");
        m_switched = nobody != nullptr && setegid(nobody->pw_gid) == 0 && seteuid(nobody->pw_uid) == 0;
    }
    ~OrdinaryUser()
    {
        if (m_switched) {
            [[maybe_unused]] const int user = seteuid(0);
            [[maybe_unused]] const int group = setegid(0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool bound() const { return m_switched || geteuid() != 0; }

private:
    bool m_switched = false;
};

struct Settings {
    QString server;
    QString database;
    QDateTime dailyTime;
    QDateTime interval;
    bool daily;
    bool everyInterval;
    QString folder;
};

QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

const Settings designValues{QStringLiteral("localhost"), QStringLiteral("BASE.GDB"), at(2009, 4, 23, 22, 0),
                            at(2009, 4, 23, 12, 0), true, false, QStringLiteral("c:\\")};
const Settings savedValues{QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), at(2020, 2, 1, 3, 4, 5),
                           at(2020, 2, 1, 0, 10), false, true, QStringLiteral("/backups/")};

void expectSettings(const TF_Backup& window, const Settings& expected)
{
    EXPECT_EQ(window.Edit1->text(), expected.server);
    EXPECT_EQ(window.Edit2->text(), expected.database);
    EXPECT_EQ(window.DTP_IN->value(), expected.dailyTime);
    EXPECT_EQ(window.DTP_ALL->value(), expected.interval);
    EXPECT_EQ(window.RB_IN->isChecked(), expected.daily);
    EXPECT_EQ(window.RB_ALL->isChecked(), expected.everyInterval);
    EXPECT_EQ(window.edt_field->text(), expected.folder);
}

class SettingsFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "ru_RU.UTF-8");
        ASSERT_TRUE(dir.isValid());
        // Open to look into for the ordinary user, closed to writing.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadOther | QFile::ExeOther));
    }

    // The window still does its work: the schedule ticks and shows its count and interval.
    static void expectTicking(WindowUnderTest& window)
    {
        window.form->runGuarded([&] { window.form->Timer1Timer(); });
        const int interval = window.form->DTP_ALL->value().time().msecsSinceStartOfDay() / 1000;
        EXPECT_EQ(window.form->windowTitle(), QStringLiteral("1//%1").arg(interval));
    }

    // What a start reads after a close that went through: the values the window held, and no
    // message. Six whole lines, each ending in CR LF, are what makes that so.
    void expectReadBackWhole(const Settings& expected)
    {
        const QByteArray file = contentOf(path);
        EXPECT_TRUE(file.endsWith("\r\n"));
        EXPECT_EQ(file.count("\r\n"), 6) << file.toStdString();
        WindowUnderTest next(path);
        EXPECT_TRUE(next.dialogs.shown.empty());
        expectSettings(*next.form, expected);
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("setings.ini"));
};

TEST_F(SettingsFaults, AFileTheUserCannotReadIsReportedAndTheWindowOpensWithItsDesignValues)
{
    ASSERT_TRUE(writeContent(path, savedFile));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    {
        OrdinaryUser user;
        ASSERT_TRUE(user.bound());

        WindowUnderTest window(path);

        EXPECT_EQ(window.errors(),
                  QStringList(QStringLiteral("Не удаётся открыть файл \"%1\": Permission denied").arg(path)));
        expectSettings(*window.form, designValues);
        EXPECT_TRUE(window.form->logText().isEmpty());
        expectTicking(window);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(contentOf(path), savedFile);
}

TEST_F(SettingsFaults, AFileTheUserCannotWriteKeepsTheWindowOpenAndTheFileAsItWas)
{
    ASSERT_TRUE(writeContent(path, savedFile));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly | QFile::ExeOwner | QFile::ExeOther));
    {
        OrdinaryUser user;
        ASSERT_TRUE(user.bound());
        WindowUnderTest window(path);
        ASSERT_TRUE(window.dialogs.shown.empty());
        expectSettings(*window.form, savedValues);
        window.form->Edit1->setText(QStringLiteral("changed"));

        EXPECT_FALSE(window.form->close());

        EXPECT_TRUE(window.form->isVisible());
        EXPECT_EQ(window.errors(), QStringList(QStringLiteral("Не удаётся создать файл \"%1\": Permission denied").arg(path)));
        EXPECT_TRUE(window.form->logText().startsWith(QStringLiteral("changed\r\n/data/base.fdb\r\n")));
        expectTicking(window);
    }
    EXPECT_EQ(contentOf(path), savedFile);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
}

TEST_F(SettingsFaults, AFolderInPlaceOfTheFileIsLeftAloneAndTheCloseIsReported)
{
    ASSERT_TRUE(QDir().mkdir(path));
    ASSERT_TRUE(writeContent(path + QStringLiteral("/kept.txt"), "the user's own"));

    WindowUnderTest window(path);
    EXPECT_TRUE(window.dialogs.shown.empty());
    expectSettings(*window.form, designValues);

    EXPECT_FALSE(window.form->close());

    EXPECT_TRUE(window.form->isVisible());
    ASSERT_EQ(window.errors().size(), 1u);
    EXPECT_TRUE(window.errors()[0].startsWith(QStringLiteral("Не удаётся создать файл \"%1\": ").arg(path)))
        << window.errors()[0].toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList("kept.txt"));
    EXPECT_EQ(contentOf(path + QStringLiteral("/kept.txt")), "the user's own");
    expectTicking(window);
}

struct CutFile {
    const char* name;
    QByteArray content;
    bool message;
    Settings loaded;
};

TEST_F(SettingsFaults, AFileCutOffInTheMiddleOfALineLoadsWhatItHoldsAndTheNextCloseWritesItWhole)
{
    const auto cut = [](const char* end) { return savedFile.left(savedFile.indexOf(end)); };
    const CutFile cases[] = {
        {"in the daily time", cut(":04:05"), true,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), designValues.dailyTime, designValues.interval,
          true, false, designValues.folder}},
        {"in the interval", cut("0 00:10"), true,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), savedValues.dailyTime, designValues.interval,
          true, false, designValues.folder}},
        {"in the mode", cut("LL\r\n"), false,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), savedValues.dailyTime, savedValues.interval,
          false, false, QString()}},
        {"in the folder", cut("ckups/"), false,
         {QStringLiteral("srv/3050"), QStringLiteral("/data/base.fdb"), savedValues.dailyTime, savedValues.interval,
          false, true, QStringLiteral("/ba")}},
        {"between CR and LF", savedFile.left(savedFile.size() - 1), false, savedValues},
    };
    for (const CutFile& file : cases) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(writeContent(path, file.content));
        Settings closed = file.loaded;
        {
            WindowUnderTest window(path);
            EXPECT_EQ(window.messages(), file.message ? QStringList(readFailureMessage) : QStringList());
            EXPECT_TRUE(window.errors().isEmpty());
            expectSettings(*window.form, file.loaded);
            EXPECT_TRUE(window.form->logText().isEmpty());
            // A file without its mode line loses the folder at the start after next.
            if (!file.loaded.daily && !file.loaded.everyInterval)
                window.form->RB_ALL->setChecked(true);
            closed.everyInterval = window.form->RB_ALL->isChecked();
            EXPECT_TRUE(window.form->close());
        }
        expectReadBackWhole(closed);
    }
}

TEST_F(SettingsFaults, AFileOfMegabytesIsNotLoadedAndTheNextCloseReplacesIt)
{
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"lines after the six", savedFile + QByteArray("junk that is not a setting\r\n").repeated(300000)},
        {"one line of megabytes", QByteArray(4 * 1024 * 1024, 's') + savedFile.mid(savedFile.indexOf("\r\n"))},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(writeContent(path, file.content));
        WindowUnderTest window(path);
        EXPECT_EQ(window.messages(), QStringList(readFailureMessage));
        EXPECT_TRUE(window.errors().isEmpty());
        expectSettings(*window.form, designValues);
        EXPECT_TRUE(window.form->logText().isEmpty());
        expectTicking(window);
        EXPECT_TRUE(window.form->close());
        EXPECT_EQ(contentOf(path), designFile);
    }

    // Up to 1 MiB it is a settings file, one long line included: the field takes what it holds
    // of it, the lines after it load.
    const QByteArray longServer(1024 * 1024 - savedFile.size(), 's');
    ASSERT_TRUE(writeContent(path, longServer + savedFile.mid(savedFile.indexOf("\r\n"))));
    ASSERT_EQ(QFileInfo(path).size(), 1024 * 1024 - QByteArray("srv/3050").size());
    WindowUnderTest window(path);
    EXPECT_TRUE(window.dialogs.shown.empty());
    Settings rest = savedValues;
    rest.server = QString::fromLatin1(longServer.left(window.form->Edit1->maxLength()));
    expectSettings(*window.form, rest);
    expectTicking(window);
}

TEST_F(SettingsFaults, NulBytesStayInTheirLineAndTheOtherLinesLoad)
{
    QByteArray withNuls = savedFile;
    withNuls.replace("srv/3050", QByteArray("srv\0/3050", 9));
    withNuls.replace("/backups/", QByteArray("/back\0ups/", 10));
    ASSERT_TRUE(writeContent(path, withNuls));
    Settings loaded = savedValues;
    loaded.server = QString::fromUtf8(QByteArray("srv\0/3050", 9));
    loaded.folder = QString::fromUtf8(QByteArray("/back\0ups/", 10));
    {
        WindowUnderTest window(path);
        EXPECT_TRUE(window.dialogs.shown.empty());
        expectSettings(*window.form, loaded);
        EXPECT_TRUE(window.form->close());
    }
    EXPECT_EQ(contentOf(path), withNuls);

    // In a time line the NUL makes it unreadable, as any other stray character would.
    QByteArray badTime = savedFile;
    badTime.replace("03:04:05", QByteArray("03:04\0:05", 9));
    ASSERT_TRUE(writeContent(path, badTime));
    WindowUnderTest window(path);
    EXPECT_EQ(window.messages(), QStringList(readFailureMessage));
    expectSettings(*window.form, {savedValues.server, savedValues.database, designValues.dailyTime,
                                  designValues.interval, true, false, designValues.folder});
    expectTicking(window);
}

} // namespace
