/*
 * Turns the program's arguments into one CommandLine value: an action with its data, or a usage
 * error with its text. parseCommandLine() leaves the syntax to QCommandLineParser, answers help
 * and version, and then sends the rest through checks in a fixed order that fill the same result.
 * The first refusal ends the parse, so a line with several mistakes reports one of them. The
 * action is chosen last, when the options are known to fit together. The help is built from the
 * same option table as the parse. Nothing is printed here; the texts are returned to the caller.
 */
#include "cli/CommandLine.h"

#include "cli/Duration.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <limits>
#include <optional>

namespace {

const QString kProgramName = QStringLiteral("dbbackup");

// The options and their help lines, in the order --help lists them.
struct Options {
    // A third text names the value an option takes; an option without one is a plain switch, and
    // the parser refuses a value for it.
    QCommandLineOption backup{QStringLiteral("backup"),
        QStringLiteral("Make one backup as the window's button does, without a "
                       "window, print its log lines and end.")};
    QCommandLineOption verify{QStringLiteral("verify"),
        QStringLiteral("Prove that the backup file <FILE> (its absolute path on the "
                       "server of the settings) restores, without a window; with "
                       "--backup, the file that backup wrote.")};
    QCommandLineOption to{QStringLiteral("to"),
        QStringLiteral("With --backup: stream the backup through the service manager into "
                       "the folder <DIR> on this machine (an absolute path that exists) in "
                       "place of the server's own folder of the settings."),
        QStringLiteral("DIR")};
    QCommandLineOption prune{QStringLiteral("prune"),
        QStringLiteral("Apply the keep options to the backups of the settings' database in "
                       "--to <DIR>, or in the settings' backup folder when the server's "
                       "folder is on this machine, without a backup; then end.")};
    QCommandLineOption keepLast{QStringLiteral("keep-last"),
        QStringLiteral("With --backup or --prune: keep the <N> newest backups."),
        QStringLiteral("N")};
    QCommandLineOption keepDaily{QStringLiteral("keep-daily"),
        QStringLiteral("With --backup or --prune: keep the newest backup of each of the last "
                       "<N> days that have one."),
        QStringLiteral("N")};
    QCommandLineOption keepWeekly{QStringLiteral("keep-weekly"),
        QStringLiteral("The same for the last <N> ISO weeks."), QStringLiteral("N")};
    QCommandLineOption keepMonthly{QStringLiteral("keep-monthly"),
        QStringLiteral("The same for the last <N> months."), QStringLiteral("N")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
        QStringLiteral("With the keep options: list each backup the policy keeps or would "
                       "remove, and why; remove nothing.")};
    QCommandLineOption serverSeesLocalFiles{QStringLiteral("server-sees-local-files"),
        QStringLiteral("With --verify: the server of the settings sees this "
                       "machine's files at the same paths, so the file's "
                       "structure is checked here. Without it, only where the "
                       "server runs here, in this machine's root and mount "
                       "namespace, as root or the server's own user can see.")};
    QCommandLineOption status{QStringLiteral("status"),
        QStringLiteral("Print what the recorded runs of each database last did (only the "
                       "database of --settings when given): the last good backup and "
                       "its age, the last attempt and its outcome, the last verified "
                       "backup; then end.")};
    QCommandLineOption json{QStringLiteral("json"),
        QStringLiteral("With --status: one JSON document in place of the table.")};
    QCommandLineOption check{QStringLiteral("check"),
        QStringLiteral("A monitoring check of the database of the settings, as Nagios, "
                       "Icinga, NRPE and Zabbix run them: one line with performance "
                       "data, exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.")};
    // The default named in this help line is only text: without the option the parse leaves the
    // result's own initial value alone, so the two have to be changed together. The same holds for
    // --tolerance and --server-timeout.
    QCommandLineOption maxAge{QStringLiteral("max-age"),
        QStringLiteral("With --check: critical when the last good backup is older than "
                       "<DURATION> (26h, 90m, 2d, 1d12h; default 26h)."),
        QStringLiteral("DURATION")};
    QCommandLineOption maxVerifyAge{QStringLiteral("max-verify-age"),
        QStringLiteral("With --check: a warning when the last passed verify is "
                       "older than <DURATION>, or there is none."),
        QStringLiteral("DURATION")};
    QCommandLineOption metricsDir{QStringLiteral("metrics-dir"),
        QStringLiteral("With --backup or --verify: rewrite the database's "
                       "dbbackup-<id>.prom in <DIR> for the node exporter's "
                       "textfile collector."),
        QStringLiteral("DIR")};
    QCommandLineOption ping{QStringLiteral("ping"),
        QStringLiteral("With --backup or --verify: POST to <URL>/start as the run begins, "
                       "to <URL> when it succeeds and to <URL>/fail when it fails."),
        QStringLiteral("URL")};
    QCommandLineOption latest{QStringLiteral("latest"),
        QStringLiteral("With --verify in place of <FILE>: the newest backup of the settings' "
                       "database that this user's runs made into the settings' backup folder, "
                       "as the record of backup names knows them.")};
    QCommandLineOption compareLive{QStringLiteral("compare-live"),
        QStringLiteral("With --verify: count each table's rows in the settings' database "
                       "on its server too, beside the restored rows; a table whose counts "
                       "lie further apart than the tolerance, or that only one of the two "
                       "has, fails the verify.")};
    QCommandLineOption tolerance{QStringLiteral("tolerance"),
        QStringLiteral("With --compare-live: how far apart a table's two counts may lie, in "
                       "percent of the larger one (default 10)."),
        QStringLiteral("PCT")};
    QCommandLineOption settings{QStringLiteral("settings"),
        QStringLiteral("Read (and, for the window, write) the settings in <FILE> "
                       "instead of the usual setings.ini."),
        QStringLiteral("FILE")};
    QCommandLineOption serverTimeout{QStringLiteral("server-timeout"),
        QStringLiteral("With --backup or --verify: give up a server that has "
                       "answered nothing for <SECONDS> (default 300; 0 waits for "
                       "ever). A long backup of a server that answers is never cut."),
        QStringLiteral("SECONDS")};
    // Declared like the other options, not through the parser's built-in ones, so that
    // parseCommandLine() can report them as actions of their own.
    QCommandLineOption help{
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Print this help and end.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Print the version and end.")};
};

// Both the parse and the help set up their parser here, so an option added to one is in the other
// too.
void describe(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QStringLiteral(
        "Backs up a Firebird database on its server into a time-stamped .gbk there, restores\n"
        "a local .gbk through this machine's server, and switches a database's user indexes\n"
        "off and on. Without options it opens its window."));
    // The order of this list is the order of the help. An option left out of it is unknown to the
    // parser: typing it is an error, and isSet() finds it never set.
    parser.addOptions({options.backup, options.to, options.prune, options.keepLast,
        options.keepDaily, options.keepWeekly, options.keepMonthly, options.dryRun, options.verify,
        options.serverSeesLocalFiles, options.latest, options.compareLive, options.tolerance,
        options.status, options.json, options.check, options.maxAge, options.maxVerifyAge,
        options.metricsDir, options.ping, options.settings, options.serverTimeout, options.help,
        options.version});
    // This serves the help text alone: the parser does not check how many positional arguments
    // there are, so parseCommandLine() counts them itself.
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("With --verify alone: the backup file."), QStringLiteral("[FILE]"));
}

// "/srv/x.gbk" on a Unix server, "d:\\backup\\x.gbk" or "d:/backup/x.gbk" on a Windows one.
bool isAbsoluteServerPath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return true;
    // The separator after the colon is required, as "d:x.gbk" is relative to the current folder of
    // that drive. The size is tested first so that at(2) exists: "d:" is refused there. isLetter()
    // also accepts letters beyond ASCII, which name no drive, hence the limit of 128.
    return path.size() > 2 && path.at(0).isLetter() && path.at(0).unicode() < 128
        && path.at(1) == QLatin1Char(':')
        && (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

// The one value of an option that takes one, or the line that says why there is none.
std::optional<QString> singleValue(const QCommandLineParser& parser,
    const QCommandLineOption& option, const QString& what, QString& error)
{
    // To be called only for an option that is set: without a value in the list, first() has
    // nothing to return. On success error is left untouched. "--to=/a --to=/b" gives "--to is
    // given more than once.", and "--to=" gives "--to needs a folder.".
    const QStringList values = parser.values(option);
    // The last name is the long one where an option has a short name too.
    const QString name = QStringLiteral("--") + option.names().constLast();
    if (values.size() > 1)
        error = QStringLiteral("%1 is given more than once.").arg(name);
    else if (values.first().isEmpty())
        error = QStringLiteral("%1 needs %2.").arg(name, what);
    else
        return values.first();
    return std::nullopt;
}

// Reads an option's value as seconds. Whether the value is missing, repeated or no duration, the
// result is nullopt and error holds the reason, so callers need to test the result only. The
// option has to be set, as for singleValue().
std::optional<qint64> durationValue(
    const QCommandLineParser& parser, const QCommandLineOption& option, QString& error)
{
    const std::optional<QString> text =
        singleValue(parser, option, QStringLiteral("a duration"), error);
    if (!text)
        return std::nullopt;
    const std::optional<qint64> seconds = parseDuration(*text);
    if (!seconds)
        error = QStringLiteral("--%1 needs a duration such as 26h, 90m or 2d, not '%2'.")
                    .arg(option.names().constLast(), *text);
    return seconds;
}

bool isPingUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

// What the monitoring options ask for, checked against the action they go with. False, with
// the line of the error, when they do not fit.
bool readMonitoringOptions(
    const QCommandLineParser& parser, const Options& options, CommandLine& result)
{
    // --backup and --verify together are one run, so they count once in the sum below: "--backup
    // --verify" gives 1 and passes, "--verify --status" gives 2 and is refused.
    const bool run = parser.isSet(options.backup) || parser.isSet(options.verify);
    const bool status = parser.isSet(options.status);
    const bool check = parser.isSet(options.check);
    // A reference into the result: what is written here, also by the helpers it is passed to, is
    // the error the caller reports. It has to be empty on entry, because the test after the chain
    // takes any text in it for a refusal.
    QString& error = result.error;
    // The combinations are checked before any value is read, so "--max-age=abc" without --check is
    // told that it goes with --check, not that abc is no duration. Where both options of a pair
    // are misplaced, the first one is named.
    if (int(run) + int(status) + int(check) > 1)
        error =
            QStringLiteral("--status, --check and a run (--backup, --verify) go one at a time.");
    else if (parser.isSet(options.json) && !status)
        error = QStringLiteral("--json goes with --status.");
    else if ((parser.isSet(options.maxAge) || parser.isSet(options.maxVerifyAge)) && !check)
        error = QStringLiteral("--%1 goes with --check.")
                    .arg(parser.isSet(options.maxAge) ? QStringLiteral("max-age")
                                                      : QStringLiteral("max-verify-age"));
    else if ((parser.isSet(options.metricsDir) || parser.isSet(options.ping)) && !run)
        error = QStringLiteral("--%1 goes with --backup or --verify.")
                    .arg(parser.isSet(options.metricsDir) ? QStringLiteral("metrics-dir")
                                                          : QStringLiteral("ping"));
    if (!error.isEmpty())
        return false;

    result.json = parser.isSet(options.json);
    if (parser.isSet(options.maxAge)) {
        const std::optional<qint64> seconds = durationValue(parser, options.maxAge, error);
        if (!seconds)
            return false;
        result.maxAgeSeconds = *seconds;
    }
    // The result stays an empty optional when the option is not given, which tells the check not
    // to judge the verify's age at all. An empty one after reading can therefore only mean an
    // error here.
    if (parser.isSet(options.maxVerifyAge)) {
        result.maxVerifyAgeSeconds = durationValue(parser, options.maxVerifyAge, error);
        if (!result.maxVerifyAgeSeconds)
            return false;
    }
    // Only the path is settled here; whether the folder exists is not looked at.
    if (parser.isSet(options.metricsDir)) {
        const std::optional<QString> folder =
            singleValue(parser, options.metricsDir, QStringLiteral("a folder name"), error);
        if (!folder)
            return false;
        // Made absolute now, as the user meant it where the command was typed.
        result.metricsFolder = QFileInfo(*folder).absoluteFilePath();
    }
    if (parser.isSet(options.ping)) {
        const std::optional<QString> url =
            singleValue(parser, options.ping, QStringLiteral("a URL"), error);
        if (!url)
            return false;
        if (!isPingUrl(*url)) {
            error = QStringLiteral("--ping needs an http:// or https:// URL, not '%1'.").arg(*url);
            return false;
        }
        // The text is kept as it was typed, not as QUrl would write it.
        result.pingUrl = *url;
    }
    return true;
}

// --latest, --compare-live and --tolerance, each only where it means something; the reason when
// they do not go together or the tolerance is no percentage.
std::optional<QString> readDrillOptions(
    const QCommandLineParser& parser, const Options& options, DrillOptions& drill)
{
    // Both switches are stored before they are checked. That does no harm on a refusal, since the
    // caller then returns a usage error and no run reads them.
    drill.latest = parser.isSet(options.latest);
    drill.compareLive = parser.isSet(options.compareLive);
    // After a backup, the file to verify is the one just written, so there is nothing for --latest
    // to look up.
    if (drill.latest && (!parser.isSet(options.verify) || parser.isSet(options.backup)))
        return QStringLiteral("--latest goes with --verify alone.");
    if (drill.compareLive && !parser.isSet(options.verify))
        return QStringLiteral("--compare-live goes with --verify.");
    // Without the option the tolerance keeps the value it came with; the caller passes a fresh
    // DrillOptions.
    if (!parser.isSet(options.tolerance))
        return std::nullopt;
    if (!drill.compareLive)
        return QStringLiteral("--tolerance goes with --compare-live.");
    // A percentage reads the same under every locale: "2.5", never "2,5".
    const QString text = parser.value(options.tolerance);
    bool read = false;
    drill.tolerancePercent = QLocale::c().toDouble(text, &read);
    // The range is written as a negated "inside" on purpose: "nan" reads as a number, and every
    // comparison with it is false, so it is refused here. Testing for "< 0 or > 100" would let it
    // through.
    if (!read || !(drill.tolerancePercent >= 0 && drill.tolerancePercent <= 100))
        return QStringLiteral("--tolerance needs a percentage from 0 to 100, not '%1'.").arg(text);
    return std::nullopt;
}

// --prune, the keep options and --dry-run; the reason when they do not go together or a count is
// no whole number.
std::optional<QString> readKeepOptions(
    const QCommandLineParser& parser, const Options& options, CommandLine& result)
{
    // Ties each option to the count it fills, so that one loop reads and checks all of them alike.
    // A further keep option needs its entry here as well as in Options and describe().
    const std::pair<const QCommandLineOption*, int*> counts[] = {
        {&options.keepLast, &result.keep.last}, {&options.keepDaily, &result.keep.daily},
        {&options.keepWeekly, &result.keep.weekly}, {&options.keepMonthly, &result.keep.monthly}};
    // Says that a keep option was typed, whatever its count: "--backup --keep-last=0 --dry-run"
    // passes the checks below.
    bool anyKeep = false;
    for (const auto& [option, count] : counts) {
        if (!parser.isSet(*option))
            continue;
        anyKeep = true;
        const QString name = QStringLiteral("--") + option->names().constLast();
        const QStringList values = parser.values(*option);
        bool whole = false;
        *count = values.last().toInt(&whole);
        // Comes before the test of the number, so a repeated option is reported as repeated even
        // when its last value is wrong as well.
        if (values.size() > 1)
            return QStringLiteral("%1 is given more than once.").arg(name);
        // toInt() also fails on an empty text and on a number too large for an int, so "", "2.5"
        // and "3000000000" are refused by whole, and "-1" by the sign. 0 is accepted.
        if (!whole || *count < 0)
            return QStringLiteral("%1 needs a whole number of backups, not '%2'.")
                .arg(name, values.last());
    }
    const bool prune = parser.isSet(options.prune);
    // A backup applies the keep options itself when it has succeeded, so the two together would
    // ask for the same thing twice; the other actions do not prune.
    if (prune
        && (parser.isSet(options.backup) || parser.isSet(options.verify)
            || parser.isSet(options.status) || parser.isSet(options.check)))
        return QStringLiteral("--prune goes alone; with --backup the keep options prune after it.");
    if (prune && result.keep.isEmpty())
        return QStringLiteral("--prune needs a keep option (--keep-last, --keep-daily, "
                              "--keep-weekly, --keep-monthly).");
    if (anyKeep && !prune && !parser.isSet(options.backup))
        return QStringLiteral("The keep options go with --backup or --prune.");
    // A keep option without --backup or --prune has been refused just above, so a --dry-run that
    // passes here has a pruning to apply to.
    if (parser.isSet(options.dryRun) && !anyKeep)
        return QStringLiteral("--dry-run goes with the keep options.");
    result.dryRun = parser.isSet(options.dryRun);
    return std::nullopt;
}

} // namespace

// Expects the program's name as the first argument, as QCoreApplication::arguments() gives it: the
// parser skips that one. The order of the checks matters, as later ones use what earlier ones
// stored, and each refusal returns at once with the action set to UsageError.
CommandLine parseCommandLine(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    describe(parser, options);

    CommandLine result;
    // parse() only reports a failure, where process() would print the message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::UsageError;
        result.error = parser.errorText();
        return result;
    }
    // Help and version are answered before the combinations are checked, so "--help --prune" still
    // prints the help. An unknown option has failed before this point. With both given, help wins.
    if (parser.isSet(options.help)) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(options.version)) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    QStringList stray = parser.positionalArguments();
    // Only in this form does the user name the file; with --backup the file comes from the backup.
    const bool verifyAlone = parser.isSet(options.verify) && !parser.isSet(options.backup);
    // Has to come before the positional arguments are looked at: drill.latest decides whether a
    // file is expected among them.
    if (const std::optional<QString> refusal = readDrillOptions(parser, options, result.drill)) {
        result.action = CommandLine::Action::UsageError;
        result.error = *refusal;
        return result;
    }
    if (const std::optional<QString> refusal = readKeepOptions(parser, options, result)) {
        result.action = CommandLine::Action::UsageError;
        result.error = *refusal;
        return result;
    }
    // The file is taken out of the list, so whatever is left is one too many: "--verify /a.gbk
    // /b.gbk" goes on to report '/b.gbk'.
    if (verifyAlone && !result.drill.latest) {
        if (stray.isEmpty()) {
            result.action = CommandLine::Action::UsageError;
            result.error = QStringLiteral("--verify needs a backup file.");
            return result;
        }
        result.verifyFile = stray.takeFirst();
    }
    // Also refuses a file given with --verify --latest or with --backup --verify, where none was
    // taken from the list.
    if (!stray.isEmpty()) {
        result.action = CommandLine::Action::UsageError;
        result.error = QStringLiteral("Unexpected argument '%1'.").arg(stray.first());
        return result;
    }
    // Made absolute here it would name a file on this machine; the server takes it as it is.
    if (verifyAlone && !result.drill.latest && !isAbsoluteServerPath(result.verifyFile)) {
        result.action = CommandLine::Action::UsageError;
        result.error = QStringLiteral(
            "--verify needs the backup file's absolute path on the server, not '%1'.")
                           .arg(result.verifyFile);
        return result;
    }
    if (parser.isSet(options.serverSeesLocalFiles) && !parser.isSet(options.verify)) {
        result.action = CommandLine::Action::UsageError;
        result.error = QStringLiteral("--server-sees-local-files goes with --verify.");
        return result;
    }
    // Unlike --settings and --metrics-dir, a relative folder is refused here and not made
    // absolute.
    if (parser.isSet(options.to)) {
        QString error;
        const std::optional<QString> folder =
            singleValue(parser, options.to, QStringLiteral("a folder"), error);
        const bool withRun = parser.isSet(options.backup) || parser.isSet(options.prune)
            || (parser.isSet(options.verify) && result.drill.latest);
        // The order of the three tests matters: folder is empty whenever error is set, and the
        // first test then keeps it from being read. The choice of the text below follows the same
        // order for the same reason.
        if (!error.isEmpty() || !withRun || !QFileInfo(*folder).isAbsolute()) {
            result.action = CommandLine::Action::UsageError;
            result.error = !error.isEmpty() ? error
                : !withRun
                ? QStringLiteral("--to goes with --backup, --prune or --verify --latest.")
                : QStringLiteral("--to needs the folder's absolute path on this machine, not '%1'.")
                      .arg(*folder);
            return result;
        }
        // Brings the folder to one spelling: "/srv/bak/" and "/srv/./bak" both become "/srv/bak".
        result.localFolder = QDir::cleanPath(*folder);
    }
    if (parser.isSet(options.settings)) {
        const std::optional<QString> file =
            singleValue(parser, options.settings, QStringLiteral("a file name"), result.error);
        if (!file) {
            result.action = CommandLine::Action::UsageError;
            return result;
        }
        // Made absolute now, as the user meant it where the command was typed.
        result.settingsFile = QFileInfo(*file).absoluteFilePath();
    }
    // The function has already put its reason into result.error; only the action is left to set.
    if (!readMonitoringOptions(parser, options, result)) {
        result.action = CommandLine::Action::UsageError;
        return result;
    }
    if (parser.isSet(options.serverTimeout)) {
        const QStringList values = parser.values(options.serverTimeout);
        bool whole = false;
        // toUInt() refuses a minus sign, a fraction and an empty text, and sets whole to false for
        // them.
        const uint seconds = values.last().toUInt(&whole);
        // As verifyAlone already means "without --backup", this refuses exactly the lines that
        // have neither --backup nor --verify.
        if (!parser.isSet(options.backup) && !verifyAlone) {
            result.action = CommandLine::Action::UsageError;
            result.error = QStringLiteral("--server-timeout goes with --backup or --verify.");
            return result;
        }
        // The upper bound is that of a signed int: "3000000000" fits a uint and reads well, but is
        // refused, while 2147483647 is the largest value taken. 0 passes.
        if (values.size() > 1 || !whole || seconds > uint(std::numeric_limits<int>::max())) {
            result.action = CommandLine::Action::UsageError;
            result.error = values.size() > 1
                ? QStringLiteral("--server-timeout is given more than once.")
                : QStringLiteral("--server-timeout needs a whole number of seconds, not '%1'.")
                      .arg(values.last());
            return result;
        }
        result.serverTimeout = std::chrono::seconds(seconds);
    }
    // --backup comes first because a verify beside it is no action of its own: it is carried by
    // verifyAfterBackup below. The other actions have been kept apart by the checks before, so
    // their order here decides nothing. A line with none of them, such as "--settings FILE" alone,
    // opens the window.
    result.action = parser.isSet(options.backup) ? CommandLine::Action::Backup
        : verifyAlone                            ? CommandLine::Action::Verify
        : parser.isSet(options.status)           ? CommandLine::Action::Status
        : parser.isSet(options.check)            ? CommandLine::Action::Check
        : parser.isSet(options.prune)            ? CommandLine::Action::Prune
                                                 : CommandLine::Action::Window;
    result.verifyAfterBackup = parser.isSet(options.backup) && parser.isSet(options.verify);
    result.serverSeesLocalFiles = parser.isSet(options.serverSeesLocalFiles);
    return result;
}

QString helpText()
{
    const Options options;
    QCommandLineParser parser;
    describe(parser, options);
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    // The parser writes this placeholder when there is no application object. Where one exists the
    // text holds the real name, and the replacement finds nothing.
    text.replace(QStringLiteral("<executable_name>"), kProgramName);
    // This part is written by hand and does not follow the code: exit statuses, paths and
    // environment names that change elsewhere have to be changed here too. The signal statuses are
    // 128 plus 2 for SIGINT (130), plus 15 for SIGTERM (143) and plus 1 for SIGHUP (129).
    return text
        + QStringLiteral(
            "\n"
            "--backup and --verify take the login from ISC_USER and the password from "
            "ISC_PASSWORD,\n"
            "else SYSDBA and the window's built-in password. They never write the settings file.\n"
            "--verify restores the file through the server into a scratch database beside it, has "
            "the\n"
            "server validate it, prints each table's rows and drops it again. When a run fails, "
            "or\n"
            "its settings file keeps it from starting, a desktop notice goes to the session bus\n"
            "(DBUS_SESSION_BUS_ADDRESS), where there is one.\n"
            "\n"
            "--backup --to DIR streams the backup into DIR on this machine and names it only once "
            "it\n"
            "is whole and on the disk; --verify of a file here sends its bytes to the server. The "
            "keep\n"
            "options prune only this database's backups that this user's runs made in that "
            "folder.\n"
            "\n"
            "SIGTERM, SIGINT or SIGHUP ends --backup and --verify once the server has finished "
            "its\n"
            "current step, and no verify follows; a second one ends them at once. A stream to --to "
            "is\n"
            "ended at the first one, and its part file removed.\n"
            "\n"
            "Exit status: 0 when the window closed normally, the backup reached the line that "
            "says\n"
            "where the file was saved, and, with --verify, every step of the verify passed; 1 "
            "when\n"
            "the backup or the verify failed; 2 for a wrong command line or, with --backup,\n"
            "--verify or --status, a settings file that is missing or does not read; 128 plus the\n"
            "signal's number (130, 143, 129) when a signal stopped the run. --prune, and the keep\n"
            "options after a backup: 1 when the folder is refused or a removal failed.\n"
            "\n"
            "Every run records its outcome per database in ~/.local/state/dbbackup/databases/, "
            "which\n"
            "--status and --check read. --check ends with 0 OK, 1 WARNING (the last passed verify\n"
            "is older than --max-verify-age), 2 CRITICAL (the last run failed, or the last good\n"
            "backup is older than --max-age) or 3 UNKNOWN (no run recorded yet, or settings that\n"
            "do not read); its one line carries the age of the last good backup, its size and the\n"
            "age of the last passed verify as performance data.\n");
}

// DBBACKUP_VERSION has to be a macro that expands to a string literal, since QStringLiteral builds
// its text at compile time and takes no variable.
QString versionText()
{
    return kProgramName + QLatin1Char(' ') + QStringLiteral(DBBACKUP_VERSION) + QLatin1Char('\n');
}

// The error is joined on with + and only the closing hint goes through arg(), so a "%1" that the
// user typed and the error quotes is printed as it is.
QString usageErrorText(const QString& error)
{
    return kProgramName + QStringLiteral(": ") + error + QLatin1Char('\n')
        + QStringLiteral("Try '%1 --help' for more information.\n").arg(kProgramName);
}
