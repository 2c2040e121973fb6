#include "support/MountNamespaceServer.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {

const QString kScript = QStringLiteral(DBBACKUP_FBSERVER);
const QString kPassword = QStringLiteral("nsview01");

// Generous: a start that takes this long has hung, and a hung test run helps no one.
constexpr int kScriptTimeoutMs = 5 * 60 * 1000;

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kScriptTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error(program.toStdString() + " "
            + arguments.join(QLatin1Char(' ')).toStdString()
            + " failed: " + process.readAllStandardError().toStdString());
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A value of an "export NAME=VALUE" line of scripts/fbserver env: bare, or in single quotes with
// '\'' for a quote.
QString unquoted(const QString& value)
{
    if (!value.startsWith(QLatin1Char('\'')) || !value.endsWith(QLatin1Char('\'')))
        return value;
    return value.mid(1, value.size() - 2).replace(QStringLiteral("'\\''"), QStringLiteral("'"));
}

QProcessEnvironment environmentOf(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& line :
        run(kScript, {QStringLiteral("env"), root}).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("export ")))
            continue;
        const QString assignment = line.mid(7);
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        environment.insert(assignment.left(equals), unquoted(assignment.mid(equals + 1)));
    }
    return environment;
}

} // namespace

MountNamespaceServer::MountNamespaceServer(
    QString root, const QString& folder, const QString& shownThere)
    : m_root(std::move(root))
{
    if (QFileInfo::exists(m_root))
        throw std::runtime_error(m_root.toStdString() + " exists already");
    // The guardian that the script starts inside keeps the namespace alive after the script ends.
    run(QStringLiteral("unshare"),
        {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
            QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind -- \"$1\" \"$2\" && exec \"$3\" start \"$4\" --port auto "
                           "--password \"$5\""),
            QStringLiteral("sh"), shownThere, folder, kScript, m_root, kPassword});
    try {
        m_server = std::make_unique<TestServer>(environmentOf(m_root));
    } catch (...) {
        run(kScript, {QStringLiteral("remove"), m_root});
        throw;
    }
}

QString MountNamespaceServer::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("making a server's mount namespace (unshare, mount) needs root");
    return {};
}

MountNamespaceServer::~MountNamespaceServer()
{
    try {
        run(kScript, {QStringLiteral("remove"), m_root});
    } catch (const std::exception&) {
        // A destructor may not throw; a server left behind runs under this root's name.
    }
}
