// The command line through the real program, with no display: a window, or anything of Qt
// Widgets, would end it at once ("could not connect to display"), so every row that exits as
// it should also shows that none was made.
#include "support/JournalLines.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row: the arguments of a run and what has to come back. The pieces in out and err are looked
// for inside the stream, so a row can quote a whole message or, like "go one at a time.", only the
// part that matters.
struct Case {
    const char* name;
    QStringList arguments;
    // Compared exactly. In the table it is 0 for help and version and 2 for a command line or
    // settings file that is refused; 2 also switches on the line count at the end of the test.
    int status;
    // Each must be in what the program printed on its standard output / standard error.
    QStringList out;
    // An empty list checks nothing, so a stream that has to stay silent needs its quiet flag set
    // as well.
    QStringList err;
    // The rows that succeed print on standard output and set quietErr; the refused ones print on
    // standard error and set quietOut. A script that reads standard output therefore never gets an
    // error message mixed into it.
    bool quietOut;
    bool quietErr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Starts with a line end because it is appended to a message that has none. "dbbackup: Unknown
// option 'x'." + kHint is thus two complete lines, the count the test checks. It has to be defined
// before kCases, which copies it while the file's globals are set up in order of definition.
const QString kHint = QStringLiteral("\nTry 'dbbackup --help' for more information.\n");

// Pieces the help text has to contain, each looked for by itself: their order and the wording
// around them are free. An option that drops out of the help fails both Help and HelpShort. A new
// option needs its line here, or nothing notices that the help lacks it.
const QStringList kEveryOption{
    QStringLiteral("Usage: dbbackup [options]"),
    QStringLiteral("--backup"),
    QStringLiteral("--verify"),
    QStringLiteral("--latest"),
    QStringLiteral("--compare-live"),
    QStringLiteral("--tolerance <PCT>"),
    QStringLiteral("--settings <FILE>"),
    QStringLiteral("--server-timeout <SECONDS>"),
    QStringLiteral("-h, --help"),
    QStringLiteral("-v, --version"),
    QStringLiteral("ISC_USER"),
    QStringLiteral("ISC_PASSWORD"),
    QStringLiteral("Exit status"),
    QStringLiteral("--status"),
    QStringLiteral("--json"),
    QStringLiteral("--check"),
    QStringLiteral("--max-age <DURATION>"),
    QStringLiteral("--max-verify-age <DURATION>"),
    QStringLiteral("--metrics-dir <DIR>"),
    QStringLiteral("--ping <URL>"),
    QStringLiteral("3 UNKNOWN"),
    QStringLiteral("--to <DIR>"),
    QStringLiteral("--prune"),
    QStringLiteral("--keep-last <N>"),
    QStringLiteral("--keep-daily <N>"),
    QStringLiteral("--keep-weekly <N>"),
    QStringLiteral("--keep-monthly <N>"),
    QStringLiteral("--dry-run"),
};

// The fields of a row are name, arguments, status, out, err, quietOut, quietErr.
// ToleranceOfAComma, for example, passes "2,5" and wants status 2, nothing on standard output, and
// on standard error the message quoting '2,5' followed by the hint. Most rows quote the whole
// message, so a change of wording in the program has to be made here too.
const Case kCases[] = {
    {"Version", {"--version"}, 0, {"dbbackup 1.0\n"}, {}, false, true},
    {"VersionShort", {"-v"}, 0, {"dbbackup 1.0\n"}, {}, false, true},
    {"Help", {"--help"}, 0, kEveryOption, {}, false, true},
    {"HelpShort", {"-h"}, 0, kEveryOption, {}, false, true},
    {"HelpWinsOverBackup", {"--backup", "--help"}, 0, {"Usage: dbbackup"}, {}, false, true},
    {"UnknownOption", {"--bogus"}, 2, {}, {"dbbackup: Unknown option 'bogus'." + kHint}, true,
        false},
    {"UnknownShortOption", {"-x"}, 2, {}, {"dbbackup: Unknown option 'x'." + kHint}, true, false},
    {"StrayArgument", {"sales.ini"}, 2, {}, {"dbbackup: Unexpected argument 'sales.ini'." + kHint},
        true, false},
    {"StrayArgumentBesideBackup", {"--backup", "now"}, 2, {},
        {"dbbackup: Unexpected argument 'now'." + kHint}, true, false},
    {"SettingsWithoutFile", {"--settings"}, 2, {},
        {"dbbackup: Missing value after '--settings'." + kHint}, true, false},
    {"SettingsWithEmptyName", {"--settings", ""}, 2, {},
        {"dbbackup: --settings needs a file name." + kHint}, true, false},
    {"SettingsTwice", {"--settings", "a.ini", "--settings", "b.ini"}, 2, {}, {"more than once"},
        true, false},
    {"VerifyWithoutFile", {"--verify"}, 2, {}, {"dbbackup: --verify needs a backup file." + kHint},
        true, false},
    {"VerifyOfARelativePath", {"--verify", "copies/x.gbk"}, 2, {},
        {"dbbackup: --verify needs the backup file's absolute path on the server, not "
         "'copies/x.gbk'."
            + kHint},
        true, false},
    {"VerifyOfTwoFiles", {"--verify", "/a.gbk", "/b.gbk"}, 2, {},
        {"dbbackup: Unexpected argument '/b.gbk'." + kHint}, true, false},
    {"BackupAndVerifyTakeNoFile", {"--backup", "--verify", "/a.gbk"}, 2, {},
        {"dbbackup: Unexpected argument '/a.gbk'." + kHint}, true, false},
    {"ServerFilesClaimWithoutVerify", {"--backup", "--server-sees-local-files"}, 2, {},
        {"dbbackup: --server-sees-local-files goes with --verify." + kHint}, true, false},
    {"PasswordIsNoOption", {"--backup", "--password", "secret"}, 2, {},
        {"Unknown option 'password'."}, true, false},
    {"JsonWithoutStatus", {"--json"}, 2, {}, {"dbbackup: --json goes with --status." + kHint}, true,
        false},
    {"MaxAgeWithoutCheck", {"--status", "--max-age", "26h"}, 2, {},
        {"dbbackup: --max-age goes with --check." + kHint}, true, false},
    {"MaxVerifyAgeWithoutCheck", {"--max-verify-age", "7d"}, 2, {},
        {"dbbackup: --max-verify-age goes with --check." + kHint}, true, false},
    {"MaxAgeWithoutUnit", {"--check", "--max-age", "26"}, 2, {},
        {"dbbackup: --max-age needs a duration such as 26h, 90m or 2d, not '26'." + kHint}, true,
        false},
    {"MaxAgeOfNothing", {"--check", "--max-age", "0h0m"}, 2, {},
        {"dbbackup: --max-age needs a duration such as 26h, 90m or 2d, not '0h0m'." + kHint}, true,
        false},
    {"MaxVerifyAgeOfAnotherUnit", {"--check", "--max-verify-age", "1y"}, 2, {},
        {"dbbackup: --max-verify-age needs a duration such as 26h, 90m or 2d, not '1y'." + kHint},
        true, false},
    {"MaxVerifyAgeWithoutValue", {"--check", "--max-verify-age"}, 2, {},
        {"dbbackup: Missing value after '--max-verify-age'." + kHint}, true, false},
    {"MaxAgeTwice", {"--check", "--max-age", "1d", "--max-age", "2d"}, 2, {},
        {"dbbackup: --max-age is given more than once." + kHint}, true, false},
    {"StatusWithBackup", {"--status", "--backup"}, 2, {},
        {"dbbackup: --status, --check and a run (--backup, --verify) go one at a time." + kHint},
        true, false},
    {"CheckWithStatus", {"--check", "--status"}, 2, {}, {"go one at a time." + kHint}, true, false},
    {"CheckWithVerify", {"--check", "--verify", "/a.gbk"}, 2, {}, {"go one at a time." + kHint},
        true, false},
    {"MetricsFolderWithoutRun", {"--status", "--metrics-dir", "/tmp/m"}, 2, {},
        {"dbbackup: --metrics-dir goes with --backup or --verify." + kHint}, true, false},
    {"MetricsFolderWithoutName", {"--backup", "--metrics-dir", ""}, 2, {},
        {"dbbackup: --metrics-dir needs a folder name." + kHint}, true, false},
    {"PingWithoutRun", {"--check", "--ping", "http://127.0.0.1/x"}, 2, {},
        {"dbbackup: --ping goes with --backup or --verify." + kHint}, true, false},
    {"PingOfAnotherScheme", {"--backup", "--ping", "ftp://host/x"}, 2, {},
        {"dbbackup: --ping needs an http:// or https:// URL, not 'ftp://host/x'." + kHint}, true,
        false},
    {"PingWithoutHost", {"--verify", "/a.gbk", "--ping", "https:///x"}, 2, {},
        {"dbbackup: --ping needs an http:// or https:// URL, not 'https:///x'." + kHint}, true,
        false},
    {"PingTwice", {"--backup", "--ping", "http://a/", "--ping", "http://b/"}, 2, {},
        {"dbbackup: --ping is given more than once." + kHint}, true, false},
    // Taken, so the run goes on to its settings file, which is not there (a run that pings is
    // watched against a ping server of the test's own elsewhere).
    {"RunTakesMetricsFolder",
        {"--backup", "--metrics-dir", "metrics", "--settings", "/nonexistent/dbbackup/x.ini"}, 2,
        {}, {"dbbackup: no settings file \"/nonexistent/dbbackup/x.ini\"\n"}, true, false},
    {"ServerTimeoutWithoutARun", {"--server-timeout", "60"}, 2, {},
        {"dbbackup: --server-timeout goes with --backup or --verify." + kHint}, true, false},
    {"ServerTimeoutThatIsNoNumber", {"--backup", "--server-timeout", "soon"}, 2, {},
        {"dbbackup: --server-timeout needs a whole number of seconds, not 'soon'." + kHint}, true,
        false},
    {"NegativeServerTimeout", {"--verify", "/a.gbk", "--server-timeout=-5"}, 2, {},
        {"dbbackup: --server-timeout needs a whole number of seconds, not '-5'." + kHint}, true,
        false},
    {"ServerTimeoutTwice", {"--backup", "--server-timeout", "5", "--server-timeout", "6"}, 2, {},
        {"dbbackup: --server-timeout is given more than once." + kHint}, true, false},
    {"LatestTakesNoFile", {"--verify", "--latest", "/a.gbk"}, 2, {},
        {"dbbackup: Unexpected argument '/a.gbk'." + kHint}, true, false},
    {"LatestWithoutVerify", {"--latest"}, 2, {},
        {"dbbackup: --latest goes with --verify alone." + kHint}, true, false},
    {"LatestAfterABackup", {"--backup", "--verify", "--latest"}, 2, {},
        {"dbbackup: --latest goes with --verify alone." + kHint}, true, false},
    {"CompareLiveWithoutVerify", {"--backup", "--compare-live"}, 2, {},
        {"dbbackup: --compare-live goes with --verify." + kHint}, true, false},
    {"ToleranceWithoutCompareLive", {"--verify", "/a.gbk", "--tolerance", "5"}, 2, {},
        {"dbbackup: --tolerance goes with --compare-live." + kHint}, true, false},
    {"ToleranceWithoutValue", {"--verify", "/a.gbk", "--compare-live", "--tolerance"}, 2, {},
        {"dbbackup: Missing value after '--tolerance'." + kHint}, true, false},
    {"ToleranceOfAComma", {"--verify", "/a.gbk", "--compare-live", "--tolerance", "2,5"}, 2, {},
        {"dbbackup: --tolerance needs a percentage from 0 to 100, not '2,5'." + kHint}, true,
        false},
    {"ToleranceBelowZero", {"--verify", "--latest", "--compare-live", "--tolerance", "-1"}, 2, {},
        {"dbbackup: --tolerance needs a percentage from 0 to 100, not '-1'." + kHint}, true, false},
    {"ToleranceAboveAHundred", {"--verify", "--latest", "--compare-live", "--tolerance", "100.5"},
        2, {}, {"dbbackup: --tolerance needs a percentage from 0 to 100, not '100.5'." + kHint},
        true, false},
    {"ToleranceNotANumber", {"--verify", "--latest", "--compare-live", "--tolerance", "nan"}, 2, {},
        {"dbbackup: --tolerance needs a percentage from 0 to 100, not 'nan'." + kHint}, true,
        false},
    {"ToARelativeFolder", {"--backup", "--to", "copies"}, 2, {},
        {"dbbackup: --to needs the folder's absolute path on this machine, not 'copies'." + kHint},
        true, false},
    {"ToWithoutARun", {"--to", "/tmp"}, 2, {},
        {"dbbackup: --to goes with --backup, --prune or --verify --latest." + kHint}, true, false},
    {"ToWithVerifyAlone", {"--verify", "/a.gbk", "--to", "/tmp"}, 2, {},
        {"dbbackup: --to goes with --backup, --prune or --verify --latest." + kHint}, true, false},
    {"ToTwice", {"--backup", "--to", "/a", "--to", "/b"}, 2, {},
        {"dbbackup: --to is given more than once." + kHint}, true, false},
    {"KeepWithoutARun", {"--keep-last", "3"}, 2, {},
        {"dbbackup: The keep options go with --backup or --prune." + kHint}, true, false},
    {"KeepOfANegativeCount", {"--backup", "--keep-daily", "-1"}, 2, {},
        {"dbbackup: --keep-daily needs a whole number of backups, not '-1'." + kHint}, true, false},
    {"KeepOfNoNumber", {"--prune", "--keep-weekly", "four"}, 2, {},
        {"dbbackup: --keep-weekly needs a whole number of backups, not 'four'." + kHint}, true,
        false},
    {"PruneWithoutAPolicy", {"--prune", "--to", "/tmp"}, 2, {},
        {"dbbackup: --prune needs a keep option (--keep-last, --keep-daily, --keep-weekly, "
         "--keep-monthly)."
            + kHint},
        true, false},
    {"PruneWithABackup", {"--prune", "--backup", "--keep-last", "1"}, 2, {},
        {"dbbackup: --prune goes alone; with --backup the keep options prune after it." + kHint},
        true, false},
    {"DryRunWithoutAPolicy", {"--backup", "--dry-run"}, 2, {},
        {"dbbackup: --dry-run goes with the keep options." + kHint}, true, false},
    // Taken, so the run goes on to its settings file, which is not there.
    {"PruneTakesItsOptions",
        {"--prune", "--to", "/tmp", "--keep-monthly", "12", "--dry-run", "--settings",
            "/nonexistent/dbbackup/x.ini"},
        2, {}, {"dbbackup: no settings file \"/nonexistent/dbbackup/x.ini\"\n"}, true, false},
};

// Holds no state; it only ties the test to the row type. Each row runs as a test of its own, so
// one failing row does not hide the others.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

// Runs the program once with the row's arguments, then checks how it ended, the pieces it had to
// print, the stream that had to stay silent and, for a refusal, the number of lines.
TEST_P(CommandLineTest, PrintsAndEndsWithoutADisplay)
{
    const Case& c = GetParam();
    const ProgramRun run = runProgram(c.arguments);

    // Ends the test here, because the exit status of a crashed process means nothing and the
    // checks after it would only add misleading failures.
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    const QString err = QString::fromUtf8(run.err);
    // The pieces are checked one by one without stopping, so a single run reports all that are
    // missing, each with the full output beside it.
    for (const QString& text : c.out)
        EXPECT_TRUE(out.contains(text)) << text.toStdString() << " not in:\n" << out.toStdString();
    for (const QString& text : c.err)
        EXPECT_TRUE(err.contains(text)) << text.toStdString() << " not in:\n" << err.toStdString();
    if (c.quietOut) {
        // Compared with an empty string rather than asked whether it is empty, so that a failure
        // shows the text that got out.
        EXPECT_EQ(out, QString());
    }
    if (c.quietErr) {
        EXPECT_EQ(err, QString());
    }
    if (c.status == 2) {
        // Counts line ends: one closes the message and one closes the hint, so a message that
        // wraps or a second complaint fails. The rows that end at a missing settings file quote no
        // hint, yet have to reach two as well, so another line must follow the quoted one; in
        // MissingSettingsTest below, that line is kNoBusLine.
        EXPECT_EQ(err.count(QLatin1Char('\n')), 2) << "one line and the kHint";
    }
}

// The row's name becomes the last part of the test's name, as in
// Table/CommandLineTest.PrintsAndEndsWithoutADisplay/Version. GoogleTest accepts only letters,
// digits and underscores there, and no name twice in a suite.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(kCases),
    [](const auto& row) { return std::string(row.param.name); });

// The text that DesktopNoticeTest expects from sendFailureNotice when there is no bus, with
// "dbbackup: " before it and a line end after it. The two have to change together.
const QString kNoBusLine = QStringLiteral(
    "dbbackup: no desktop notice: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)\n");

// A run whose settings file keeps it from starting, with a journal of its own.
class NotStartedRun {
public:
    // Runs the program with the journal folder of this object. Calls on one object share that
    // folder, so a test that counts journal lines needs an object of its own.
    ProgramRun run(const QStringList& arguments) const
    {
        // The expected text says that DBUS_SESSION_BUS_ADDRESS is not set, so the run has to start
        // from this environment and not from the one of the desktop the tests may be started on.
        QProcessEnvironment environment = headlessEnvironment();
        // Moves the program's state folder into the temporary one. Without this the run would
        // write to the journal of the user who runs the tests, and journal() would have nothing to
        // read.
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
        return runProgram(arguments, environment);
    }

    // The journal's lines without their stamps.
    QStringList journal() const
    {
        // The program puts its own dbbackup folder below XDG_STATE_HOME, hence the path. Useful
        // only after run() has returned. The stamps are taken off because they change from run to
        // run.
        return unstampedJournalLines(m_state.filePath(QStringLiteral("dbbackup/activity.log")));
    }

private:
    // The folder is deleted with this object, so the journal has to be read while the object still
    // lives.
    QTemporaryDir m_state;
};

// A row holds only what differs between the commands. The test appends --settings and the path
// itself, as the path is not known before its temporary folder exists.
struct MissingSettings {
    const char* name;
    QStringList command; // what stands before --settings
    const char* what; // the word of its journal line
};

void PrintTo(const MissingSettings& c, std::ostream* out)
{
    *out << c.name;
}

class MissingSettingsTest : public ::testing::TestWithParam<MissingSettings> {};

// A missing settings file would give the window's design values; --backup and --verify refuse
// it before anything is sent to a server, and make no file in its place. A night run that never
// began must be seen as well as one that failed: a journal line, and the notice (here, without a
// bus, the line that says none went out).
TEST_P(MissingSettingsTest, IsRefusedStaysMissingAndIsTold)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // filePath() only joins the names and creates nothing, so the file is missing when the program
    // looks for it.
    const QString missing = folder.filePath(QStringLiteral("sales.ini"));
    // Has a temporary folder separate from the one above; a journal written into that one would
    // break the check at the end that it is still empty.
    const NotStartedRun notStarted;

    const ProgramRun run =
        notStarted.run(GetParam().command + QStringList{QStringLiteral("--settings"), missing});

    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, QByteArray());
    // Compared whole, not searched: the refusal and the notice line, and nothing else. There is no
    // hint, since the arguments themselves were accepted.
    EXPECT_EQ(QString::fromUtf8(run.err),
        QStringLiteral("dbbackup: no settings file \"%1\"\n").arg(missing) + kNoBusLine);
    const QStringList journal = notStarted.journal();
    // Has to be an ASSERT, because journal[0] is read next and would be out of range in an empty
    // list. Exactly one line also means that the refusal is not logged twice.
    ASSERT_EQ(journal.size(), 1) << journal.join(QLatin1Char('\n')).toStdString();
    // For the Backup row this looks for: backup not started: no settings file
    // "<folder>/sales.ini". Both values go into one arg() call, which fills the places in a single
    // pass, so a percent sign in the path cannot be taken for a place.
    EXPECT_TRUE(journal[0].contains(QStringLiteral("%1 not started: no settings file \"%2\"")
                                        .arg(QLatin1String(GetParam().what), missing)))
        << journal[0].toStdString();
    // Shows that the program did not write a settings file with default values in place of the
    // missing one.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// --verify takes a Windows server's path, with either separator, as the absolute path it is.
const MissingSettings kMissingSettings[] = {
    {"Backup", {"--backup"}, "backup"},
    {"VerifyOfAServerPath", {"--verify", "/srv/copies/x.gbk"}, "verify"},
    {"VerifyOfAWindowsServerPath", {"--verify", "d:\\copies\\x.gbk"}, "verify"},
    {"VerifyOfAWindowsServerPathWithSlashes", {"--verify", "d:/copies/x.gbk"}, "verify"},
};

// The Windows rows get past the check that refuses copies/x.gbk in the table above: reaching the
// missing settings file proves that d:\copies\x.gbk and d:/copies/x.gbk were both taken as
// absolute.
INSTANTIATE_TEST_SUITE_P(Table, MissingSettingsTest, ::testing::ValuesIn(kMissingSettings),
    [](const auto& row) { return std::string(row.param.name); });

// A relative FILE names a file in the folder the command is typed in.
TEST(BackupCommandSettings, ARelativeFileIsTakenFromTheCurrentFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment();
    QProcess process;
    process.setProcessEnvironment(environment);
    // The reason this test drives QProcess itself instead of calling runProgram: the child's
    // current folder has to differ from that of the test.
    process.setWorkingDirectory(folder.path());
    // DBBACKUP_EXECUTABLE has to expand to a string literal, the only thing QStringLiteral takes.
    process.start(QStringLiteral(DBBACKUP_EXECUTABLE),
        {QStringLiteral("--backup"), QStringLiteral("--settings"), QStringLiteral("sales.ini")});
    // Also false when the program could not be started or is still running after QProcess's
    // default wait, so the exit code below is read only from a process that has ended.
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 2);
    // The name went in as sales.ini and has to come back with the folder before it; that is the
    // proof that it was resolved against the child's current folder.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
        QStringLiteral("dbbackup: no settings file \"%1/sales.ini\"\n").arg(folder.path())
            + kNoBusLine);
}

} // namespace
