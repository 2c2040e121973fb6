/*
 * Writes one database's state as gauges in the Prometheus text format. metricsText feeds the last
 * attempt, success and verify to an Exposition, which collects the lines under one shared label
 * set. writeMetricsFile then replaces the file whose name comes from the same server and database.
 */
#include "cli/MetricsFile.h"

#include "state/WholeFile.h"

#include <QStringList>

#include <optional>

namespace {

// A label value as the exposition format takes it: backslash, double quote and line feed
// escaped.
QString labelValue(const QString& text)
{
    // Built in one pass, so that a backslash added for a quote is not escaped again: a\b becomes
    // a\\b, and a quote becomes \".
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'"')
            escaped += QStringLiteral("\\\"");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else
            escaped += c;
    }
    return escaped;
}

class Exposition {
public:
    // Both values go into a single arg call, so a server name that holds "%2" is not taken for a
    // placeholder.
    explicit Exposition(const DatabaseState& state)
        : m_labels(QStringLiteral("{server=\"%1\",database=\"%2\"}")
                       .arg(labelValue(state.server), labelValue(state.database)))
    {
    }

    void gauge(const QString& name, const QString& help, const std::optional<QString>& value)
    {
        m_lines << QStringLiteral("# HELP %1 %2").arg(name, help)
                << QStringLiteral("# TYPE %1 gauge").arg(name);
        // Without a value the HELP and TYPE lines still stand, but no sample follows them.
        if (value)
            m_lines << name + m_labels + u' ' + *value;
    }

    // The text format wants a line feed after the last line too, which join alone does not add.
    QString text() const { return m_lines.join(u'\n') + u'\n'; }

private:
    QString m_labels;
    QStringList m_lines;
};

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString metricsText(const DatabaseState& state)
{
    const auto& attempt = state.lastAttempt;
    const auto& success = state.lastSuccess;
    const auto& verify = state.lastVerify;
    Exposition exposition(state);
    exposition.gauge(QStringLiteral("dbbackup_last_success_timestamp_seconds"),
        QStringLiteral("When the last backup that saved its file began, in seconds since the "
                       "epoch; 0 when none has."),
        number(success ? success->time.toSecsSinceEpoch() : 0));
    exposition.gauge(QStringLiteral("dbbackup_last_attempt_timestamp_seconds"),
        QStringLiteral("When the last run of any kind (backup, verify, prune) began, in seconds "
                       "since the epoch; 0 when none has."),
        number(attempt ? attempt->time.toSecsSinceEpoch() : 0));
    // With no run yet there is no sample, since a 0 would read as a failed run.
    exposition.gauge(QStringLiteral("dbbackup_last_run_success"),
        QStringLiteral("1 when the last run succeeded, 0 when it failed."),
        attempt ? std::optional<QString>(number(attempt->succeeded ? 1 : 0)) : std::nullopt);
    // The size can be missing even after a success, so both are checked before it is read.
    exposition.gauge(QStringLiteral("dbbackup_last_backup_size_bytes"),
        QStringLiteral("Size of the file of the last backup that saved its file, in bytes."),
        success && success->sizeBytes ? std::optional<QString>(number(*success->sizeBytes))
                                      : std::nullopt);
    // Fixed notation with three decimals, so 12.5 seconds is written as 12.500.
    exposition.gauge(QStringLiteral("dbbackup_last_duration_seconds"),
        QStringLiteral("How long the last backup that saved its file took, in seconds."),
        success ? std::optional<QString>(QString::number(success->durationSeconds, 'f', 3))
                : std::nullopt);
    exposition.gauge(QStringLiteral("dbbackup_last_verify_success_timestamp_seconds"),
        QStringLiteral("When the last verify that passed ended, in seconds since the epoch; 0 "
                       "when none has."),
        number(verify ? verify->time.toSecsSinceEpoch() : 0));
    return exposition.text();
}

QString metricsFilePath(const QString& folder, const DatabaseState& state)
{
    return folder + QStringLiteral("/dbbackup-") + databaseStateId(state.server, state.database)
        + QStringLiteral(".prom");
}

void writeMetricsFile(const QString& folder, const DatabaseState& state)
{
    // Group and others get read access because the exporter may run as another user.
    replaceWholeFile(metricsFilePath(folder, state), metricsText(state).toUtf8(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
}
