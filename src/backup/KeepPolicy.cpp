/*
 * Decides for each backup in a list whether it stays, and collects the reasons. The list is sorted
 * newest first, then walked once, and that order is what lets a rule take the first backup it
 * meets of a period as the newest one. The period rules carry their remaining count and last
 * period from one backup to the next. A backup with no reason at the end is marked for removal.
 */
#include "backup/KeepPolicy.h"

#include <QDate>

#include <algorithm>
#include <functional>

namespace {

// One rule that keeps the newest backup of each of the last periods that have one: it takes a
// backup whose period differs from that of the last one it took, while its count lasts.
class PeriodRule {
public:
    PeriodRule(const char* name, int count, std::function<QString(const QDate&)> period)
        : m_name(QString::fromLatin1(name))
        , m_left(count)
        , m_period(std::move(period))
    {
    }

    // Adds the reason when the rule takes the backup made on this local date.
    void consider(const QDate& date, QStringList& reasons)
    {
        if (m_left <= 0)
            return;
        const QString period = m_period(date);
        // Comparing with the last taken period is enough because dates arrive in descending order.
        // With a daily count of 2 and backups on the 29th, 29th, 28th and 27th, the first, third
        // and none after are taken.
        if (period == m_lastTaken)
            return;
        m_lastTaken = period;
        --m_left;
        reasons << m_name + QLatin1Char(' ') + period;
    }

private:
    QString m_name;
    int m_left;
    std::function<QString(const QDate&)> m_period;
    QString m_lastTaken;
};

QString isoWeek(const QDate& date)
{
    int weekYear = 0;
    // The week's year can differ from the date's: 2027-01-01 gives 2026-W53.
    const int week = date.weekNumber(&weekYear);
    return QStringLiteral("%1-W%2").arg(weekYear).arg(week, 2, 10, QLatin1Char('0'));
}

} // namespace

QList<KeepDecision> decideKeeping(QList<MadeBackup> backups, const QString& justMade,
    const KeepPolicy& policy, const QTimeZone& zone)
{
    std::sort(backups.begin(), backups.end(), [](const MadeBackup& a, const MadeBackup& b) {
        if (a.madeAt != b.madeAt)
            return a.madeAt > b.madeAt;
        return a.fileName > b.fileName;
    });
    // With no verified backup this is the end iterator, which no element of the loop equals.
    const auto newestVerified = std::find_if(backups.cbegin(), backups.cend(),
        [](const MadeBackup& backup) { return backup.verifyPassed; });

    PeriodRule rules[] = {
        {"daily", policy.daily, [](const QDate& date) { return date.toString(Qt::ISODate); }},
        {"weekly", policy.weekly, isoWeek},
        {"monthly", policy.monthly,
            [](const QDate& date) { return date.toString(QStringLiteral("yyyy-MM")); }},
    };
    QList<KeepDecision> decisions;
    for (auto backup = backups.cbegin(); backup != backups.cend(); ++backup) {
        QStringList reasons;
        if (!justMade.isEmpty() && backup->fileName == justMade)
            reasons << QStringLiteral("just made");
        if (backup == newestVerified)
            reasons << QStringLiteral("newest verified");
        if (policy.isEmpty())
            reasons << QStringLiteral("no policy");
        const int position = static_cast<int>(backup - backups.cbegin()) + 1;
        if (position <= policy.last)
            reasons << QStringLiteral("last %1").arg(position);
        const QDate localDate = backup->madeAt.toTimeZone(zone).date();
        // The rules see a backup even when it already has a reason, so it uses up their counts
        // too.
        for (PeriodRule& rule : rules)
            rule.consider(localDate, reasons);
        decisions.append({backup->fileName, !reasons.isEmpty(), reasons});
    }
    return decisions;
}
