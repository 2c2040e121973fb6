#include "cli/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace {

const QString kProgramName = QStringLiteral("dbbackup");

// The options and their help lines, in the order --help lists them.
struct Options {
    QCommandLineOption backup{QStringLiteral("backup"),
                              QStringLiteral("Make one backup as the window's button does, without a "
                                             "window, print its log lines and end.")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("Read (and, for the window, write) the settings in <FILE> "
                                               "instead of the usual setings.ini."),
                                QStringLiteral("FILE")};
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
    parser.addOptions({options.backup, options.settings, options.help, options.version});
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
    const QStringList stray = parser.positionalArguments();
    if (!stray.isEmpty()) {
        result.action = CommandLine::Action::UsageError;
        result.error = QStringLiteral("Unexpected argument '%1'.").arg(stray.first());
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
    result.action = parser.isSet(options.backup) ? CommandLine::Action::Backup
                                                 : CommandLine::Action::Window;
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
        "--backup takes the login from ISC_USER and the password from ISC_PASSWORD, else SYSDBA\n"
        "and the window's built-in password. It never writes the settings file.\n"
        "\n"
        "Exit status: 0 when the window closed normally or the backup reached the line that says\n"
        "where the file was saved; 1 when the backup failed; 2 for a wrong command line or, with\n"
        "--backup, a settings file that is missing or does not read.\n");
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
