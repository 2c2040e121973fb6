// The command line through the real program, with no display: a window, or anything of Qt
// Widgets, would end it at once ("could not connect to display"), so every row that exits as
// it should also shows that none was made.
#include "ProgramRun.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    int status;
    // Each must be in what the program printed on its standard output / standard error.
    QStringList out;
    QStringList err;
    bool quietOut;
    bool quietErr;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const QString kHint = QStringLiteral("\nTry 'dbbackup --help' for more information.\n");

const QStringList kEveryOption{
    QStringLiteral("Usage: dbbackup [options]"), QStringLiteral("--backup"), QStringLiteral("--verify"),
    QStringLiteral("--settings <FILE>"),         QStringLiteral("-h, --help"),
    QStringLiteral("-v, --version"),             QStringLiteral("ISC_USER"),
    QStringLiteral("ISC_PASSWORD"),              QStringLiteral("Exit status"),
};

const Case kCases[] = {
    {"Version", {"--version"}, 0, {"dbbackup 1.0\n"}, {}, false, true},
    {"VersionShort", {"-v"}, 0, {"dbbackup 1.0\n"}, {}, false, true},
    {"Help", {"--help"}, 0, kEveryOption, {}, false, true},
    {"HelpShort", {"-h"}, 0, kEveryOption, {}, false, true},
    {"HelpWinsOverBackup", {"--backup", "--help"}, 0, {"Usage: dbbackup"}, {}, false, true},
    {"UnknownOption", {"--bogus"}, 2, {}, {"dbbackup: Unknown option 'bogus'." + kHint}, true, false},
    {"UnknownShortOption", {"-x"}, 2, {}, {"dbbackup: Unknown option 'x'." + kHint}, true, false},
    {"StrayArgument", {"sales.ini"}, 2, {}, {"dbbackup: Unexpected argument 'sales.ini'." + kHint}, true, false},
    {"StrayArgumentBesideBackup", {"--backup", "now"}, 2, {}, {"dbbackup: Unexpected argument 'now'." + kHint}, true, false},
    {"SettingsWithoutFile", {"--settings"}, 2, {}, {"dbbackup: Missing value after '--settings'." + kHint}, true, false},
    {"SettingsWithEmptyName", {"--settings", ""}, 2, {}, {"dbbackup: --settings needs a file name." + kHint}, true, false},
    {"SettingsTwice", {"--settings", "a.ini", "--settings", "b.ini"}, 2, {}, {"more than once"}, true, false},
    {"VerifyWithoutFile", {"--verify"}, 2, {}, {"dbbackup: --verify needs a backup file." + kHint}, true, false},
    {"VerifyOfARelativePath", {"--verify", "copies/x.gbk"}, 2, {},
     {"dbbackup: --verify needs the backup file's absolute path on the server, not 'copies/x.gbk'." + kHint}, true, false},
    {"VerifyOfTwoFiles", {"--verify", "/a.gbk", "/b.gbk"}, 2, {}, {"dbbackup: Unexpected argument '/b.gbk'." + kHint}, true, false},
    {"BackupAndVerifyTakeNoFile", {"--backup", "--verify", "/a.gbk"}, 2, {},
     {"dbbackup: Unexpected argument '/a.gbk'." + kHint}, true, false},
    {"PasswordIsNoOption", {"--backup", "--password", "secret"}, 2, {}, {"Unknown option 'password'."}, true, false},
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, PrintsAndEndsWithoutADisplay)
{
    const Case& c = GetParam();
    const ProgramRun run = runProgram(c.arguments);

    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    const QString err = QString::fromUtf8(run.err);
    for (const QString& text : c.out)
        EXPECT_TRUE(out.contains(text)) << text.toStdString() << " not in:\n" << out.toStdString();
    for (const QString& text : c.err)
        EXPECT_TRUE(err.contains(text)) << text.toStdString() << " not in:\n" << err.toStdString();
    if (c.quietOut) {
        EXPECT_EQ(out, QString());
    }
    if (c.quietErr) {
        EXPECT_EQ(err, QString());
    }
    if (c.status == 2) {
        EXPECT_EQ(err.count(QLatin1Char('\n')), 2) << "one line and the kHint";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A missing settings file would give the window's design values; --backup refuses it before
// anything is sent to a server, and makes no file in its place.
TEST(BackupCommandSettings, AMissingFileIsRefusedAndStaysMissing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("sales.ini"));

    const ProgramRun run = runProgram({QStringLiteral("--backup"), QStringLiteral("--settings"), missing});

    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(QString::fromUtf8(run.err), QStringLiteral("dbbackup: no settings file \"%1\"\n").arg(missing));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// --verify refuses a missing settings file as --backup does, before anything is sent, and takes
// a Windows server's path as the absolute path it is.
TEST(BackupCommandSettings, VerifyRefusesAMissingSettingsFileToo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("sales.ini"));
    for (const QString& file : {QStringLiteral("/srv/copies/x.gbk"), QStringLiteral("d:\\copies\\x.gbk")}) {
        const ProgramRun run = runProgram({QStringLiteral("--verify"), file, QStringLiteral("--settings"), missing});
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_EQ(QString::fromUtf8(run.err), QStringLiteral("dbbackup: no settings file \"%1\"\n").arg(missing));
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// A relative FILE names a file in the folder the command is typed in.
TEST(BackupCommandSettings, ARelativeFileIsTakenFromTheCurrentFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(DBBACKUP_EXECUTABLE),
                  {QStringLiteral("--backup"), QStringLiteral("--settings"), QStringLiteral("sales.ini")});
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("dbbackup: no settings file \"%1/sales.ini\"\n").arg(folder.path()));
}

// Loading stops at a time line that does not read; the folder after it would keep a value the
// file does not hold, so nothing is backed up.
TEST(BackupCommandSettings, ATimeLineThatDoesNotReadIsRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sales.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written under en_US: no form the C locale reads, its own or another locale's.
    file.write("localhost/1\r\nBASE.GDB\r\n4/23/2009 10:00:00 PM\r\n4/23/2009 12:00:00 PM\r\nIN\r\n/srv/\r\n");
    file.close();

    const ProgramRun run = runProgram({QStringLiteral("--backup"), QStringLiteral("--settings"), path});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_TRUE(QString::fromUtf8(run.err).startsWith(QStringLiteral("dbbackup: the settings in \"%1\" do not read").arg(path)))
        << run.err.toStdString();
}

} // namespace
