#pragma once

// The metrics as Prometheus reads them: Debian's node exporter serving a textfile folder, and the
// samples of one set of labels in a page or a file.
#include "support/ClosedPort.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <map>
#include <memory>
#include <optional>

// Each sample of the text with exactly these labels ({name="value",...}), by metric name.
inline std::map<QString, double> samplesOf(const QString& text, const QString& labels)
{
    std::map<QString, double> samples;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype brace = line.indexOf(u'{');
        if (line.startsWith(u'#') || brace < 0 || !line.mid(brace).startsWith(labels + u' '))
            continue;
        samples[line.left(brace)] = line.mid(brace + labels.size() + 1).toDouble();
    }
    return samples;
}

// The installed program of that name, if there is one.
inline std::optional<QString> program(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// The exporter on a loopback port of its own, with nothing but the textfile collector.
class NodeExporter {
public:
    NodeExporter(const QString& executable, const QString& folder)
        : m_port(closedPort())
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(executable,
            {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port),
                QStringLiteral("--collector.disable-defaults"),
                QStringLiteral("--collector.textfile"),
                QStringLiteral("--collector.textfile.directory=%1").arg(folder)});
    }
    ~NodeExporter()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The page of metrics, once the exporter answers; empty when it does not within the bound.
    QString scrape()
    {
        QString page;
        const bool answered = QTest::qWaitFor(
            [&] {
                page = get();
                return !page.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            30000);
        return answered ? page : QString();
    }
    QByteArray output() { return m_process.readAll(); }

private:
    QString get()
    {
        const std::unique_ptr<QNetworkReply> reply(m_network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(m_port)))));
        const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
        return finished && reply->error() == QNetworkReply::NoError
            ? QString::fromUtf8(reply->readAll())
            : QString();
    }

    int m_port;
    QProcess m_process;
    QNetworkAccessManager m_network;
};
