// The pings module: the only code of the program that links Qt Network.
#include "cli/PingTransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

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

// One access manager for all the pings of a run.
class NetworkPingTransport final : public PingTransport {
public:
    Answer post(const QUrl& url, const QByteArray& body, int timeoutMs) override
    {
        QNetworkRequest request(url);
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
        request.setHeader(
            QNetworkRequest::UserAgentHeader, QStringLiteral("dbbackup/" DBBACKUP_VERSION));
        const std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
        Answer answer;
        answer.finished = finishedWithin(*reply, timeoutMs);
        if (!answer.finished) {
            reply->abort();
            return answer;
        }
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.transferred = reply->error() == QNetworkReply::NoError;
        answer.reasonPhrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        answer.errorText = reply->errorString();
        return answer;
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

extern "C" Q_DECL_EXPORT PingTransport* dbbackup_new_ping_transport()
{
    return new NetworkPingTransport;
}
