#include "FixtureDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <stdexcept>

std::optional<ServerSettings> ServerSettings::fromEnvironment()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    ServerSettings settings{env.value("DBBACKUP_TEST_SERVER"), env.value("DBBACKUP_TEST_USER"),
                            env.value("DBBACKUP_TEST_PASSWORD"), env.value("DBBACKUP_TEST_DIR")};
    if (settings.server.isEmpty() || settings.user.isEmpty() || settings.folder.isEmpty())
        return std::nullopt;
    return settings;
}

FixtureDatabase::FixtureDatabase(const ServerSettings& settings, const QString& name, const QString& schema)
    : m_settings(settings)
    , m_path(QDir(settings.folder).absoluteFilePath(name + ".fdb"))
{
    // A file left by an aborted run would make the create fail.
    QFile::remove(m_path);
    isql(QStringLiteral("create database '%1';\n%2\ncommit;\n").arg(connectionString(), schema));
}

FixtureDatabase::~FixtureDatabase()
{
    try {
        isql(QStringLiteral("connect '%1';\ndrop database;\n").arg(connectionString()));
    } catch (const std::exception&) {
        QFile::remove(m_path);
    }
}

std::map<std::string, std::string> FixtureDatabase::indexStates() const
{
    const QString output = isql(QStringLiteral(
        "connect '%1';\nset heading off;\n"
        "select trim(rdb$index_name) || '=' || coalesce(cast(rdb$index_inactive as varchar(6)), 'NULL') "
        "from rdb$indices;\n").arg(connectionString()));
    std::map<std::string, std::string> states;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        const QString row = line.trimmed();
        const int equals = row.indexOf('=');
        if (equals > 0)
            states[row.left(equals).toStdString()] = row.mid(equals + 1).toStdString();
    }
    return states;
}

QString FixtureDatabase::isql(const QString& script) const
{
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", m_settings.user);
    env.insert("ISC_PASSWORD", m_settings.password);
    process.setProcessEnvironment(env);
    process.start("isql-fb", {"-q", "-bail"});
    process.write(script.toLocal8Bit());
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + process.readAllStandardError().toStdString());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString FixtureDatabase::connectionString() const
{
    return m_settings.server + ':' + m_path;
}
