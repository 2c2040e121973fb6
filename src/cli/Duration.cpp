/*
 * Turns typed durations into seconds and seconds into short age texts. parseDuration adds up
 * number and unit pairs in whatever order they come; ageText goes from the largest unit down and
 * keeps two.
 */
#include "cli/Duration.h"

#include <QRegularExpression>

namespace {

struct Unit {
    char letter;
    qint64 seconds;
};

constexpr Unit kUnits[] = {{'w', 7 * 86400}, {'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};
// A hundred years is more than any age a backup is checked against, and far from an overflow.
constexpr qint64 kLongest = qint64(100) * 366 * 86400;

} // namespace

std::optional<qint64> parseDuration(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^(?:\\d{1,9}[wdhms])+$"));
    static const QRegularExpression part(QStringLiteral("(\\d+)([wdhms])"));
    // The whole text must match first, since globalMatch would skip over stray characters between
    // parts. Repeated units add up: "1h1h" gives 7200.
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    qint64 total = 0;
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const char letter = match.captured(2).at(0).toLatin1();
        for (const Unit& unit : kUnits) {
            if (unit.letter == letter)
                total += match.captured(1).toLongLong() * unit.seconds;
        }
        // Checked after each part: nine digits of weeks stay near 6e14 seconds, so the sum cannot
        // overflow before this stops it.
        if (total > kLongest)
            return std::nullopt;
    }
    return total > 0 ? std::optional<qint64>(total) : std::nullopt;
}

QString ageText(qint64 seconds)
{
    // Weeks are left to days: "15d 3h" reads at once.
    constexpr Unit kShown[] = {{'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};
    const qint64 age = seconds < 0 ? 0 : seconds;
    int largest = 0;
    while (largest < 3 && age < kShown[largest].seconds)
        ++largest;
    QString text =
        QString::number(age / kShown[largest].seconds) + QLatin1Char(kShown[largest].letter);
    if (largest < 3) {
        const Unit& next = kShown[largest + 1];
        // The rest is cut, not rounded: 97500 gives "1d 3h" and drops 300 seconds.
        text += u' ' + QString::number(age % kShown[largest].seconds / next.seconds)
            + QLatin1Char(next.letter);
    }
    return text;
}
