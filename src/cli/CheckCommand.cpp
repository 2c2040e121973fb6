/*
 * Judges the recorded runs of one database and prints the verdict as a single plugin line. run()
 * takes the server and database names from the settings file, reads their state from the record,
 * and works out the ages of the last good backup and the last passed verify. Its tests then go
 * from the gravest to the mildest, and the first that applies decides. Each verdict leaves through
 * tell(), which prints the line and gives the state back. The performance data is gathered before
 * the runs are judged, so a CRITICAL line carries what is known of them too.
 */
#include "cli/CheckCommand.h"

#include "cli/Console.h"
#include "cli/Duration.h"
#include "cli/RunSettings.h"
#include "cli/StateTexts.h"
#include "common/Failure.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Unknown leaves the switch for the return below it, so a value outside the enumeration reads
// UNKNOWN as well.
QString stateName(CheckCommand::State state)
{
    switch (state) {
    case CheckCommand::Ok:
        return QStringLiteral("OK");
    case CheckCommand::Warning:
        return QStringLiteral("WARNING");
    case CheckCommand::Critical:
        return QStringLiteral("CRITICAL");
    case CheckCommand::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// The text part of the line holds no "|", which would begin the performance data, and no line
// break, after which a plugin's output is long text.
QString plain(QString text)
{
    for (QChar& c : text) {
        if (c == u'|')
            c = u'/';
        else if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return text;
}

// Prints the one line and returns the state it was given, so that a caller can end with "return
// tell(...)". Only the text passes through plain(); the performance data is added afterwards,
// behind the one "|" that has to stay.
CheckCommand::State tell(
    CheckCommand::State state, const QString& text, const QStringList& performance = {})
{
    QString line =
        QStringLiteral("DBBACKUP ") + stateName(state) + QStringLiteral(" - ") + plain(text);
    if (!performance.isEmpty())
        line += QStringLiteral(" | ") + performance.join(u' ');
    printOut(line + u'\n');
    return state;
}

// 'label'=value[unit];[warn];[crit];[min];[max]
QString performanceValue(const QString& label, qint64 value, const QString& unit,
    std::optional<qint64> warn, std::optional<qint64> crit)
{
    // A limit that is not set leaves its field empty while the semicolons stay, since a reader
    // tells the fields by position: an age of 3600 with no warning limit and a critical one of
    // 93600 gives "age=3600s;;93600;0;".
    const auto limit = [](std::optional<qint64> given) {
        return given ? QString::number(*given) : QString();
    };
    return QStringLiteral("%1=%2%3;%4;%5;0;")
        .arg(label, QString::number(value), unit, limit(warn), limit(crit));
}

} // namespace

CheckCommand::CheckCommand(StateRecord record, QString settingsPath, qint64 maxAgeSeconds,
    std::optional<qint64> maxVerifyAgeSeconds)
    : m_record(std::move(record))
    , m_settingsPath(std::move(settingsPath))
    , m_maxAgeSeconds(maxAgeSeconds)
    , m_maxVerifyAgeSeconds(maxVerifyAgeSeconds)
{
}

CheckCommand::State CheckCommand::run() const
{
    Settings database;
    if (const std::optional<QString> refusal = loadRunSettings(m_settingsPath, database))
        return tell(Unknown, *refusal);
    DatabaseState state;
    try {
        // A record that does not read becomes a line and a state here: an exception leaving run()
        // would give the monitoring neither.
        state = m_record.readFor(database.server, database.database);
    } catch (const std::exception& error) {
        return tell(Unknown, failureText(error));
    }
    const QString name = databaseText(state);
    if (state.empty())
        return tell(Unknown, name + QStringLiteral(": no run is recorded yet"));

    const QDateTime now = QDateTime::currentDateTime();
    const auto& attempt = state.lastAttempt;
    const auto& success = state.lastSuccess;
    const auto& verify = state.lastVerify;
    // A negative age, as after the clock was set back, counts as 0. The 0 for a missing backup is
    // never judged or shown: both uses below depend on success being set.
    const qint64 age = success ? std::max<qint64>(0, ageSeconds(success->time, now)) : 0;
    const qint64 verifyAge = verify ? std::max<qint64>(0, ageSeconds(verify->time, now)) : 0;
    QStringList performance;
    if (success) {
        performance << performanceValue(
            QStringLiteral("age"), age, QStringLiteral("s"), std::nullopt, m_maxAgeSeconds);
        if (success->sizeBytes)
            performance << performanceValue(QStringLiteral("size"), *success->sizeBytes,
                QStringLiteral("B"), std::nullopt, std::nullopt);
    }
    if (verify)
        performance << performanceValue(QStringLiteral("verify_age"), verifyAge,
            QStringLiteral("s"), m_maxVerifyAgeSeconds, std::nullopt);

    // Judged before any age: a failed or stopped last run is critical even when a good backup is
    // an hour old.
    if (attempt && !attempt->succeeded)
        return tell(Critical,
            QStringLiteral("%1: the last %2, at %3, %4")
                    .arg(name, operationName(attempt->operation), localTimeText(attempt->time),
                        attempt->stopped ? QStringLiteral("was stopped") : QStringLiteral("failed"))
                + (attempt->failingLine.isEmpty() ? QString()
                                                  : QStringLiteral(": ") + attempt->failingLine),
            performance);
    if (!success)
        return tell(
            Critical, name + QStringLiteral(": no backup has saved its file yet"), performance);
    // Only an age above the limit fails: with 93600 seconds (26h) allowed, 93600 passes and 93601
    // is critical.
    if (age > m_maxAgeSeconds)
        return tell(Critical,
            QStringLiteral("%1: the last good backup is %2 old, older than %3: %4")
                .arg(name, ageText(age), ageText(m_maxAgeSeconds), success->file),
            performance);

    // From here on a good backup exists and is young enough, so success may be read; the WARNING
    // and OK lines all begin with this text.
    const QString good = QStringLiteral("%1: last good backup %2 old").arg(name, ageText(age))
        + (success->sizeBytes ? QStringLiteral(", ") + sizeText(*success->sizeBytes) : QString())
        + QStringLiteral(": ") + success->file;
    if (m_maxVerifyAgeSeconds && !verify)
        return tell(Warning, good + QStringLiteral("; no verify has passed yet"), performance);
    // A missing verify has returned just above, so verifyAge is a real age here and not its
    // stand-by 0.
    if (m_maxVerifyAgeSeconds && verifyAge > *m_maxVerifyAgeSeconds)
        return tell(Warning,
            good
                + QStringLiteral("; the last passed verify is %1 old, older than %2")
                      .arg(ageText(verifyAge), ageText(*m_maxVerifyAgeSeconds)),
            performance);
    return tell(Ok,
        good
            + (verify ? QStringLiteral("; last passed verify %1 old").arg(ageText(verifyAge))
                      : QString()),
        performance);
}
