// The settings file through the built program as users start it: the window on the offscreen
// platform, ended by SIGTERM as a logout ends it, and --backup against the test server, each
// under the locales its users have: en_US, cron's (no locale at all) and ru_RU.
#include "support/FileContent.h"
#include "support/ProgramRun.h"
#include "support/ProgramUnderTest.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <signal.h>

namespace {

struct Locale {
    const char* name;
    const char* lcAll; // nullptr: none of LC_ALL, LC_TIME and LANG is set
};

const Locale kLocales[] = {{"en_US", "en_US.UTF-8"}, {"cron", nullptr}, {"ru_RU", "ru_RU.UTF-8"}};

template <typename Environment> void setLocale(Environment& set, const Locale& locale)
{
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        set.remove(QLatin1String(name));
    if (locale.lcAll)
        set.insert(QStringLiteral("LC_ALL"), QLatin1String(locale.lcAll));
}

// ProgramUnderTest keeps its environment to itself; this gives it the map's two verbs.
struct ProgramEnvironment {
    ProgramUnderTest& program;
    void remove(const QString& name) { program.removeEnvironment(name); }
    void insert(const QString& name, const QString& value) { program.setEnvironment(name, value); }
};

// The window started on `settings` beside it, under `locale`, ended by SIGTERM; the file its close
// left. A box of the start waits for nobody: SIGTERM closes it as it closes the window.
QByteArray closedWindowsFile(const Locale& locale, const QByteArray& settings)
{
    QTemporaryDir place;
    ProgramUnderTest program(
        place.filePath(QStringLiteral("program")), place.filePath(QStringLiteral("home")));
    ProgramEnvironment environment{program};
    setLocale(environment, locale);
    EXPECT_TRUE(writeContent(program.settingsBeside(), settings));
    ProgramUnderTest::setWritableByRunner(program.settingsBeside(), true);
    ProgramUnderTest::setWritableByRunner(place.filePath(QStringLiteral("program")), true);

    program.start();
    EXPECT_TRUE(program.waitUntilCatching(SIGTERM, 30000)) << program.output().toStdString();
    program.sendSignal(SIGTERM);
    EXPECT_TRUE(program.waitForEnd(30000));
    EXPECT_TRUE(program.endedWithStatusZero())
        << locale.name << ": " << program.output().toStdString();
    return contentOf(program.settingsBeside());
}

// A time line that does not read shows its message at the start; SIGTERM then ends the program
// as a close of the window does, the settings written as the window holds them.
TEST(SettingsProgramTest, SigtermDuringTheStartsMessageEndsTheProgramAsAClose)
{
    const QByteArray file =
        "srv/3050\n/data/base.fdb\ntonight\n2009-04-23 05:06:07\nALL\n/srv/copies/\n";

    const QByteArray written = closedWindowsFile({"ru_RU", "ru_RU.UTF-8"}, file);

    EXPECT_EQ(written,
        "srv/3050\r\n/data/base.fdb\r\n23.04.2009 22:00:00\r\n23.04.2009 "
        "05:06:07\r\nALL\r\n/srv/copies/\r\n");
}

class SettingsLocalesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = folder.filePath(QStringLiteral("SALES.GDB"));
        server.createDatabase(database, QStringLiteral("create table t (id integer);\n"));
        backups = folder.makeFolder(QStringLiteral("copies")) + u'/';
    }

    // --backup under `locale` with the settings in `file` saves one backup, without a word on
    // standard error, into the folder the file names.
    void expectBackedUp(const Locale& locale, const QByteArray& file)
    {
        QTemporaryDir settingsFolder;
        const QString settings = settingsFolder.filePath(QStringLiteral("sales.ini"));
        ASSERT_TRUE(writeContent(settings, file));
        QProcessEnvironment environment = headlessEnvironment();
        setLocale(environment, locale);
        environment.insert(QStringLiteral("ISC_USER"), server.user());
        environment.insert(QStringLiteral("ISC_PASSWORD"), server.password());

        const ProgramRun run = runProgram(
            {QStringLiteral("--backup"), QStringLiteral("--settings"), settings}, environment);

        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, QByteArray());
        const QStringList saved = QDir(backups).entryList({QStringLiteral("*.gbk")}, QDir::Files);
        EXPECT_EQ(saved.size(), 1) << run.out.toStdString();
        for (const QString& name : saved)
            QFile::remove(backups + name);
    }

    TestServer server;
    TestServerFolder folder{server, QStringLiteral("locales")};
    QString database;
    QString backups;
};

// Written by the window under one locale, read by the window and by --backup under each other:
// the window keeps every value (its close under the reader's locale writes what it writes for
// those values itself), and --backup backs up the database the file names into its folder.
TEST_F(SettingsLocalesTest, AFileWrittenUnderOneLocaleReadsWholeUnderEveryOther)
{
    // Days past 12 leave no doubt between day and month; a server name with blanks around it.
    const QByteArray seed = " " + server.server().toUtf8() + " \n" + database.toUtf8()
        + "\n2009-04-23 21:30:15\n2009-04-23 05:06:07\nALL\n" + backups.toUtf8() + "\n";
    expectBackedUp({"cron", nullptr}, seed);

    std::map<std::string, QByteArray> written;
    for (const Locale& writer : kLocales)
        written[writer.name] = closedWindowsFile(writer, seed);
    // Three forms, none of them the seed's, and the server name without its blanks.
    EXPECT_TRUE(written["en_US"].contains("\r\n4/23/2009 9:30:15"))
        << written["en_US"].toStdString();
    EXPECT_TRUE(written["cron"].contains("\r\n2009-04-23 21:30:15\r\n"))
        << written["cron"].toStdString();
    EXPECT_TRUE(written["ru_RU"].contains("\r\n23.04.2009 21:30:15\r\n"))
        << written["ru_RU"].toStdString();
    EXPECT_TRUE(written["ru_RU"].startsWith(server.server().toUtf8() + "\r\n"))
        << written["ru_RU"].toStdString();

    for (const Locale& writer : kLocales) {
        for (const Locale& reader : kLocales) {
            if (writer.name == reader.name)
                continue;
            SCOPED_TRACE(
                std::string("written under ") + writer.name + ", read under " + reader.name);
            EXPECT_EQ(closedWindowsFile(reader, written[writer.name]), written[reader.name]);
            expectBackedUp(reader, written[writer.name]);
        }
    }
}

} // namespace
