/*
 * Turns the driver's argument list into a BenchOptions: the command line is parsed, help and the
 * operation word are dealt with, and only then are the values copied out. Server, login and
 * password can fall back to the environment, the other fields cannot. Each refusal prints to
 * stderr and returns an empty optional, which the driver's main turns into exit code 2.
 */
#include "BenchOptions.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

// Presence decides, not content: --server= with nothing after it still wins over the variable.
// With neither given, the result is an empty string.
QString valueOrEnvironment(
    const QCommandLineParser& parser, const QString& option, const char* variable)
{
    if (parser.isSet(option))
        return parser.value(option);
    return qEnvironmentVariable(variable);
}

} // namespace

std::optional<BenchOptions> parseBenchOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs one backup, restore or index switch the way the window's button does, or the "
        "streamed restore of a file here the way --verify's trial restore sends it."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("operation"), QStringLiteral("backup | restore | restore-stream | indexes"));
    parser.addOptions({
        {QStringLiteral("server"), QStringLiteral("Server field (default $DBBACKUP_TEST_SERVER)."),
            QStringLiteral("name")},
        {QStringLiteral("database"), QStringLiteral("Database file field."),
            QStringLiteral("path")},
        {QStringLiteral("folder"), QStringLiteral("Backup folder field, ending in a slash."),
            QStringLiteral("path")},
        {QStringLiteral("source"),
            QStringLiteral("Restore source (a .gbk; here for restore-stream)."),
            QStringLiteral("path")},
        {QStringLiteral("target"), QStringLiteral("Restore target (a new database file)."),
            QStringLiteral("path")},
        {QStringLiteral("user"), QStringLiteral("Login (default $DBBACKUP_TEST_USER)."),
            QStringLiteral("name")},
        {QStringLiteral("password"), QStringLiteral("Password (default $DBBACKUP_TEST_PASSWORD)."),
            QStringLiteral("text")},
    });
    // parse() only reports a bad option, where process() would end the program itself, so the
    // caller keeps control of the exit code.
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << parser.errorText() << '\n';
        return std::nullopt;
    }
    // Tested before the operation, so that --help works alone; it too ends as an empty result.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stderr) << parser.helpText();
        return std::nullopt;
    }

    const QStringList positional = parser.positionalArguments();
    static const QStringList kOperations = {QStringLiteral("backup"), QStringLiteral("restore"),
        QStringLiteral("restore-stream"), QStringLiteral("indexes")};
    // The size test comes first, so first() is never called on an empty list. "backup restore" has
    // size 2 and is refused, as is "Backup", since the match is case-sensitive.
    if (positional.size() != 1 || !kOperations.contains(positional.first())) {
        QTextStream(stderr) << "give one operation: backup, restore, restore-stream or indexes\n";
        return std::nullopt;
    }

    BenchOptions options;
    options.operation = positional.first();
    options.server = valueOrEnvironment(parser, QStringLiteral("server"), "DBBACKUP_TEST_SERVER");
    options.database = parser.value(QStringLiteral("database"));
    options.folder = parser.value(QStringLiteral("folder"));
    options.source = parser.value(QStringLiteral("source"));
    options.target = parser.value(QStringLiteral("target"));
    options.login = valueOrEnvironment(parser, QStringLiteral("user"), "DBBACKUP_TEST_USER");
    options.password =
        valueOrEnvironment(parser, QStringLiteral("password"), "DBBACKUP_TEST_PASSWORD");
    return options;
}
