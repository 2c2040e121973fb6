#include "cli/RunPings.h"

#include "cli/Console.h"
#include "common/ActivityJournal.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Shown in place of the password wherever it stands in a line.
const QString kHidden = QStringLiteral("********");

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

// Waits in the caller's thread until the reply ends or its time is out.
bool finishedWithin(QNetworkReply& reply, int timeoutMs)
{
    if (reply.isFinished())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return reply.isFinished();
}

void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

RunPings::RunPings(QUrl url, QString password, ActivityJournal& journal, int timeoutMs)
    : m_url(std::move(url))
    , m_password(std::move(password))
    , m_journal(journal)
    , m_timeoutMs(timeoutMs)
{
}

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
    QStringList lines = lastLines.mid(std::max<qsizetype>(0, lastLines.size() - kBodyLines));
    if (!m_password.isEmpty()) {
        for (QString& line : lines)
            line.replace(m_password, kHidden);
    }
    QByteArray body = lines.join(u'\n').toUtf8();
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
        QNetworkRequest request(url);
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
        request.setHeader(
            QNetworkRequest::UserAgentHeader, QStringLiteral("dbbackup/" DBBACKUP_VERSION));
        const std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
        if (!finishedWithin(*reply, m_timeoutMs)) {
            reply->abort();
            reason = QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0);
            again = true;
        } else {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
                return true;
            reason = status != 0
                ? QStringLiteral("the service answered %1 %2")
                      .arg(status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                : reply->errorString();
            // A refusal of the request itself would be refused again.
            again = status == 0 || status >= 500;
        }
        again = again && tries <= kRetries;
        if (again)
            pause(m_timeoutMs / 10);
    }
    const QString line =
        QStringLiteral("ping %1 did not get through (%2 %3): %4")
            .arg(url.toDisplayString(QUrl::RemoveUserInfo), QString::number(tries),
                tries == 1 ? QStringLiteral("try") : QStringLiteral("tries"), reason.trimmed());
    printError(errorLine(line));
    m_journal.append(line);
    return false;
}
