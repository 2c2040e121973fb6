#pragma once

#include "cli/PingTransport.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class ActivityJournal;

// Tells a monitoring service over HTTP how a run goes, as healthchecks.io, Uptime Kuma and
// Cronitor take it: a POST to <URL>/start as it begins, to <URL> when it succeeds, to <URL>/fail
// when it fails, its body the run's last lines (UTF-8 text, the password never in them). Each
// request may take `timeoutMs` and is tried again at most twice when no answer came or the
// service answered with a server error. A ping that does not get through is one line on
// standard error and one in the journal; the run goes on as it would without it. Needs the
// application object; waits in an event loop of its own, so the caller's thread is held for at
// most three times the time of a request and two short pauses per ping.
class RunPings {
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kRetries = 2;
    // What a body holds at most: the run's last lines, and of those the last bytes.
    static constexpr int kBodyLines = 20;
    static constexpr int kBodyBytes = 10000;

    RunPings(QUrl url, QString password, ActivityJournal& journal, int timeoutMs = kTimeoutMs);
    ~RunPings();

    // Each true when the service took the ping.
    bool started(const QStringList& lastLines = {});
    bool succeeded(const QStringList& lastLines);
    bool failed(const QStringList& lastLines);

private:
    bool send(const QString& ending, const QStringList& lastLines);
    QByteArray bodyOf(const QStringList& lastLines) const;

    QUrl m_url;
    QString m_password;
    ActivityJournal& m_journal;
    int m_timeoutMs;
    // Empty when the pings module did not load; m_transportFailure then says why, in the line of
    // every ping, which then fails at its first try.
    QString m_transportFailure;
    std::unique_ptr<PingTransport> m_transport;
};
