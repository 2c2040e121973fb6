/*
 * Posts the start, the success or the failure of a run to a monitoring service. The three public
 * calls differ only in the path ending they hand to send(), which builds the URL, takes the text
 * from bodyOf() and posts until the service accepts, refuses, or the tries run out. What does the
 * posting comes from a module that is looked up once, in the constructor; when that fails, the
 * text saying why is kept and becomes the reason of each later ping.
 */
#include "cli/RunPings.h"

#include "cli/Console.h"
#include "common/ActivityJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Shown in place of the password wherever it stands in a line.
const QString kHidden = QStringLiteral("********");

// Puts one slash before the ending whether or not the path had one: /ping/abc and /ping/abc/ both
// become /ping/abc/start. An empty ending returns the URL exactly as given, with its trailing
// slash or without. A query stays in place, since only the path is set.
QUrl withEnding(QUrl url, const QString& ending)
{
    if (ending.isEmpty())
        return url;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + ending);
    return url;
}

const QString kModuleName = QStringLiteral("dbbackup-pings.so");

// The pings module beside the program (a build tree, a test program) or in the program's own
// library folder of an install. On a failure, why, as the line of a ping that did not get
// through says it.
std::unique_ptr<PingTransport> loadedTransport(QString& failure)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString installed =
        QDir::cleanPath(programFolder.filePath(QStringLiteral(DBBACKUP_PINGS_MODULE_DIR)));
    for (const QString& folder : {programFolder.path(), installed}) {
        const QString path = QDir(folder).filePath(kModuleName);
        // Only an absent file sends the search on to the next folder. A module that is there but
        // gives no factory ends it, so that its own error is told and not "missing".
        if (!QFileInfo::exists(path))
            continue;
        QLibrary module(path);
        // resolve() loads the module by itself. A symbol found by name carries no type, so
        // PingTransportFactory has to match what the module exports.
        const auto factory =
            reinterpret_cast<PingTransportFactory>(module.resolve(kPingTransportFactoryName));
        if (!factory) {
            failure = module.errorString();
            return nullptr;
        }
        // The module stays loaded for the rest of the process: QLibrary unloads only when told.
        return std::unique_ptr<PingTransport>(factory());
    }
    failure =
        QStringLiteral("the pings module %1 is missing").arg(QDir(installed).filePath(kModuleName));
    return nullptr;
}

// Events of this thread are still handled during the wait, so other handlers may run before this
// returns.
void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// loadedTransport() writes to m_transportFailure, which must exist by then: members are made in
// the order the header declares them, and it stands there before m_transport.
RunPings::RunPings(QUrl url, QString password, ActivityJournal& journal, int timeoutMs)
    : m_url(std::move(url))
    , m_password(std::move(password))
    , m_journal(journal)
    , m_timeoutMs(timeoutMs)
    , m_transport(loadedTransport(m_transportFailure))
{
}

RunPings::~RunPings() = default;

bool RunPings::started(const QStringList& lastLines)
{
    return send(QStringLiteral("start"), lastLines);
}

bool RunPings::succeeded(const QStringList& lastLines)
{
    return send(QString(), lastLines);
}

bool RunPings::failed(const QStringList& lastLines)
{
    return send(QStringLiteral("fail"), lastLines);
}

QByteArray RunPings::bodyOf(const QStringList& lastLines) const
{
    // Of 25 lines mid(5) leaves the last 20; of 3 lines max() gives 0 and all of them stay.
    QStringList lines = lastLines.mid(std::max<qsizetype>(0, lastLines.size() - kBodyLines));
    // Replacing an empty string would put the mask around every character. This comes before the
    // cut to bytes, which could split a password so that it no longer matches.
    if (!m_password.isEmpty()) {
        for (QString& line : lines)
            line.replace(m_password, kHidden);
    }
    QByteArray body = lines.join(u'\n').toUtf8();
    // The end is kept, where the newest lines stand. A cut between the two bytes C3 A9 of one
    // character leaves A9 in front; A9 & C0 is 80, so that byte goes too.
    if (body.size() > kBodyBytes) {
        body = body.right(kBodyBytes);
        // Not beginning inside a character of UTF-8.
        while (!body.isEmpty() && (uchar(body.front()) & 0xC0) == 0x80)
            body.remove(0, 1);
    }
    return body;
}

bool RunPings::send(const QString& ending, const QStringList& lastLines)
{
    const QUrl url = withEnding(m_url, ending);
    const QByteArray body = bodyOf(lastLines);
    QString reason;
    int tries = 0;
    for (bool again = true; again;) {
        ++tries;
        if (!m_transport) {
            reason = m_transportFailure;
            break;
        }
        const PingTransport::Answer answer = m_transport->post(url, body, m_timeoutMs);
        if (!answer.finished) {
            reason = QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0);
            again = true;
        } else {
            if (answer.transferred && answer.status >= 200 && answer.status < 300)
                return true;
            reason = answer.status != 0 ? QStringLiteral("the service answered %1 %2")
                                              .arg(answer.status)
                                              .arg(answer.reasonPhrase)
                                        : answer.errorText;
            // A refusal of the request itself would be refused again.
            again = answer.status == 0 || answer.status >= 500;
        }
        // With kRetries at 2, tries 1 and 2 may be followed by another and try 3 ends the loop:
        // three posts and two pauses, each 1 s at the default timeout of 10000 ms.
        again = again && tries <= kRetries;
        if (again)
            pause(m_timeoutMs / 10);
    }
    // One arg() call fills all four places at once, so a percent sign with digits in the URL or
    // the reason is not taken for a place to fill.
    const QString line =
        QStringLiteral("ping %1 did not get through (%2 %3): %4")
            .arg(url.toDisplayString(QUrl::RemoveUserInfo), QString::number(tries),
                tries == 1 ? QStringLiteral("try") : QStringLiteral("tries"), reason.trimmed());
    tellFailure(m_journal, line);
    return false;
}
