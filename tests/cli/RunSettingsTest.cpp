// The settings file of a run without a window, through the built program: what it refuses and
// what it tells, a reason for each, and what it takes although the window would show its message.
#include "support/ClosedPort.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Lines as the C locale writes them; any run of them fails at the connection, after loading.
QByteArray settingsLines(const QByteArray& server, const QByteArray& database,
    const QByteArray& daily, const QByteArray& interval)
{
    return server + "\r\n" + database + "\r\n" + daily + "\r\n" + interval
        + "\r\nIN\r\n/srv/copies/\r\n";
}

// Bytes of no text: no line break, no NUL, and most of them no UTF-8.
QByteArray noiseBytes()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 64; ++i) {
        const char c = char((i * 37 + 11) % 256);
        if (c != '\0' && c != '\r' && c != '\n')
            bytes.append(c);
    }
    return bytes;
}

class RunSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString write(const QByteArray& content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return path;
    }

    ProgramRun backup(const QString& settings)
    {
        const ProgramRun run =
            runProgram({QStringLiteral("--backup"), QStringLiteral("--settings"), settings});
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("sales.ini"));
    QByteArray server = "localhost/" + QByteArray::number(closedPort());
};

// Each is refused before anything is sent, with the reason in one line.
TEST_F(RunSettingsTest, WhatIsNoSettingsFileIsRefusedWithWhatItIs)
{
    const QString fifo = folder.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString doesNotRead =
        QStringLiteral("dbbackup: the settings in \"%1\" do not read: ").arg(path);
    const QByteArray good =
        settingsLines(server, "BASE.GDB", "2009-04-23 22:00:00", "2009-04-23 12:00:00");
    QByteArray cp1251Database = good;
    cp1251Database.replace("BASE.GDB", "d:\\\xe1\xe0\xe7\xfb\\BASE.GDB");
    const struct {
        const char* name;
        std::function<QString()> settings;
        QString error;
    } cases[] = {
        {"folder", [&] { return folder.path(); },
            QStringLiteral("dbbackup: \"%1\" is a folder, not a settings file\n")
                .arg(folder.path())},
        {"FIFO", [&] { return fifo; },
            QStringLiteral("dbbackup: \"%1\" is a FIFO (named pipe), not a settings file\n")
                .arg(fifo)},
        {"device", [] { return QStringLiteral("/dev/null"); },
            QStringLiteral("dbbackup: \"/dev/null\" is a device, not a settings file\n")},
        {"over 1 MiB", [&] { return write(good + QByteArray(1024 * 1024, 'x')); },
            doesNotRead + QStringLiteral("the file is larger than 1 MiB\n")},
        {"empty", [&] { return write(QByteArray()); },
            doesNotRead + QStringLiteral("the file is empty\n")},
        {"two lines", [&] { return write(server + "\nBASE.GDB\n"); },
            doesNotRead
                + QStringLiteral(
                    "the file ends after line 2; a settings file has five or six lines\n")},
        {"UTF-16",
            [&] {
                return write(QByteArray("\xff\xfe") + QByteArray("l\0o\0c\0a\0l\0\r\0\n\0", 14));
            },
            doesNotRead + QStringLiteral("the file is UTF-16 text; settings files are UTF-8\n")},
        {"noise", [&] { return write(noiseBytes()); },
            doesNotRead
                + QStringLiteral(
                    "the file ends after line 1; a settings file has five or six lines\n")},
        {"noise of six lines", [&] { return write((noiseBytes() + '\n').repeated(6)); },
            QStringLiteral(
                "dbbackup: line 3 of \"%1\" is not UTF-8 text; this run does not use it\n")
                    .arg(path)
                + QStringLiteral(
                    "dbbackup: line 4 of \"%1\" is not UTF-8 text; this run does not use it\n")
                      .arg(path)
                + doesNotRead
                + QStringLiteral(
                    "line 1 is not UTF-8 text, line 2 is not UTF-8 text, line 5 is not UTF-8 "
                    "text, line 6 is not UTF-8 text\n")},
        {"a database line in cp1251", [&] { return write(cp1251Database); },
            doesNotRead + QStringLiteral("line 2 is not UTF-8 text\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = backup(c.settings());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, QByteArray());
        // The refusal, then at most what became of its desktop notice, which depends on the bus.
        const QString err = QString::fromUtf8(run.err);
        EXPECT_EQ(err.left(c.error.size()), c.error);
        for (const QString& after : err.mid(c.error.size()).split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(after.startsWith(QStringLiteral("dbbackup: no desktop notice")))
                << after.toStdString();
    }
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// No run without a window uses the two time lines: one that does not read is told, and the run
// goes on (here to a port nothing listens on, where it fails). The forms the window writes under
// other locales, Qt 6.8's narrow no-break space included, read without a word.
TEST_F(RunSettingsTest, TimeLinesThatDoNotReadAreToldAndTheRunGoesOn)
{
    const struct {
        const char* name;
        QByteArray daily;
        QByteArray interval;
        QString warnings;
    } cases[] = {
        {"hand-damaged", "tonight", "2009-04-23 12:00:00",
            QStringLiteral(
                "dbbackup: line 3 of \"%1\" is no date and time; this run does not use it\n")
                .arg(path)},
        {"both empty", "", "",
            QStringLiteral(
                "dbbackup: line 3 of \"%1\" is no date and time; this run does not use it\n"
                "dbbackup: line 4 of \"%1\" is no date and time; this run does not use it\n")
                .arg(path)},
        {"en_US of Qt 6.4", "12/30/1899 10:00:00 PM", "12/30/1899 12:00:00 PM", QString()},
        {"en_US of Qt 6.8", "12/30/1899 10:00:00\u202fPM", "12/30/1899 12:00:00\u202fPM",
            QString()},
        {"ru_RU", "30.12.1899 22:00:00", "30.12.1899 12:00:00", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            backup(write(settingsLines(server, "BASE.GDB", c.daily, c.interval)));
        EXPECT_EQ(run.status, 1);
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(err.startsWith(c.warnings)) << run.err.toStdString();
        EXPECT_FALSE(err.mid(c.warnings.size()).contains(path)) << run.err.toStdString();
    }
}

} // namespace
