#include "cli/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <limits>

namespace {

const QString kProgramName = QStringLiteral("dbbackup");

// The options and their help lines, in the order --help lists them.
struct Options {
    QCommandLineOption backup{QStringLiteral("backup"),
                              QStringLiteral("Make one backup as the window's button does, without a "
                                             "window, print its log lines and end.")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("Prove that the backup file <FILE> (its absolute path on the "
                                             "server of the settings) restores, without a window; with "
                                             "--backup, the file that backup wrote.")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("Read (and, for the window, write) the settings in <FILE> "
                                               "instead of the usual setings.ini."),
                                QStringLiteral("FILE")};
    QCommandLineOption serverTimeout{QStringLiteral("server-timeout"),
                                     QStringLiteral("With --backup or --verify: give up a server that has "
                                                    "answered nothing for <SECONDS> (default 300; 0 waits for "
                                                    "ever). A long backup of a server that answers is never cut."),
                                     QStringLiteral("SECONDS")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Print this help and end.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Print the version and end.")};
};

void describe(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QStringLiteral(
        "Backs up a Firebird database on its server into a time-stamped .gbk there, restores\n"
        "a local .gbk through this machine's server, and switches a database's user indexes\n"
        "off and on. Without options it opens its window."));
    parser.addOptions(
        {options.backup, options.verify, options.settings, options.serverTimeout, options.help, options.version});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("With --verify alone: the backup file."),
                                 QStringLiteral("[FILE]"));
}

// "/srv/x.gbk" on a Unix server, "d:\\backup\\x.gbk" or "d:/backup/x.gbk" on a Windows one.
bool isAbsoluteServerPath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return true;
    return path.size() > 2 && path.at(0).isLetter() && path.at(0).unicode() < 128 && path.at(1) == QLatin1Char(':')
        && (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    describe(parser, options);

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::UsageError;
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(options.help)) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(options.version)) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    QStringList stray = parser.positionalArguments();
    const bool verifyAlone = parser.isSet(options.verify) && !parser.isSet(options.backup);
    if (verifyAlone) {
        if (stray.isEmpty()) {
            result.action = CommandLine::Action::UsageError;
            result.error = QStringLiteral("--verify needs a backup file.");
            return result;
        }
        result.verifyFile = stray.takeFirst();
    }
    if (!stray.isEmpty()) {
        result.action = CommandLine::Action::UsageError;
        result.error = QStringLiteral("Unexpected argument '%1'.").arg(stray.first());
        return result;
    }
    // Made absolute here it would name a file on this machine; the server takes it as it is.
    if (verifyAlone && !isAbsoluteServerPath(result.verifyFile)) {
        result.action = CommandLine::Action::UsageError;
        result.error = QStringLiteral("--verify needs the backup file's absolute path on the server, not '%1'.")
                           .arg(result.verifyFile);
        return result;
    }
    if (parser.isSet(options.settings)) {
        const QStringList files = parser.values(options.settings);
        if (files.size() > 1 || files.first().isEmpty()) {
            result.action = CommandLine::Action::UsageError;
            result.error = files.size() > 1 ? QStringLiteral("--settings is given more than once.")
                                            : QStringLiteral("--settings needs a file name.");
            return result;
        }
        // Made absolute now, as the user meant it where the command was typed.
        result.settingsFile = QFileInfo(files.first()).absoluteFilePath();
    }
    if (parser.isSet(options.serverTimeout)) {
        const QStringList values = parser.values(options.serverTimeout);
        bool whole = false;
        const uint seconds = values.last().toUInt(&whole);
        if (!parser.isSet(options.backup) && !verifyAlone) {
            result.action = CommandLine::Action::UsageError;
            result.error = QStringLiteral("--server-timeout goes with --backup or --verify.");
            return result;
        }
        if (values.size() > 1 || !whole || seconds > uint(std::numeric_limits<int>::max())) {
            result.action = CommandLine::Action::UsageError;
            result.error = values.size() > 1
                ? QStringLiteral("--server-timeout is given more than once.")
                : QStringLiteral("--server-timeout needs a whole number of seconds, not '%1'.").arg(values.last());
            return result;
        }
        result.serverTimeout = std::chrono::seconds(seconds);
    }
    result.action = parser.isSet(options.backup) ? CommandLine::Action::Backup
        : verifyAlone                            ? CommandLine::Action::Verify
                                                 : CommandLine::Action::Window;
    result.verifyAfterBackup = parser.isSet(options.backup) && parser.isSet(options.verify);
    return result;
}

QString helpText()
{
    const Options options;
    QCommandLineParser parser;
    describe(parser, options);
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), kProgramName);
    return text + QStringLiteral(
        "\n"
        "--backup and --verify take the login from ISC_USER and the password from ISC_PASSWORD,\n"
        "else SYSDBA and the window's built-in password. They never write the settings file.\n"
        "--verify restores the file through the server into a scratch database beside it, has the\n"
        "server validate it, prints each table's rows and drops it again. When a run fails, a\n"
        "desktop notice goes to the session bus (DBUS_SESSION_BUS_ADDRESS), where there is one.\n"
        "\n"
        "SIGTERM, SIGINT or SIGHUP ends --backup and --verify once the server has finished its\n"
        "current step, and no verify follows; a second one ends them at once.\n"
        "\n"
        "Exit status: 0 when the window closed normally, the backup reached the line that says\n"
        "where the file was saved, and, with --verify, every step of the verify passed; 1 when\n"
        "the backup or the verify failed; 2 for a wrong command line or, with --backup or\n"
        "--verify, a settings file that is missing or does not read; 128 plus the signal's\n"
        "number (130, 143, 129) when a signal stopped the run.\n");
}

QString versionText()
{
    return kProgramName + QLatin1Char(' ') + QStringLiteral(DBBACKUP_VERSION) + QLatin1Char('\n');
}

QString usageErrorText(const QString& error)
{
    return kProgramName + QStringLiteral(": ") + error + QLatin1Char('\n')
        + QStringLiteral("Try '%1 --help' for more information.\n").arg(kProgramName);
}
