#include "settings/SettingsLines.h"

#include "common/DateTimeText.h"
#include "common/LineBreaks.h"
#include "settings/SettingsView.h"

namespace {

// QString and QByteArray alike: the breaks are the same characters in the text and in its bytes.
template <typename Text>
QList<Text> splitLinesOf(const Text& text)
{
    QList<Text> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start));
        ++i;
        if (c == u'\r' && i < text.size() && text.at(i) == u'\n')
            ++i;
        start = i;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

template <typename Text>
Text lineAtOf(const QList<Text>& lines, int number)
{
    return number >= 1 && number <= lines.size() ? lines.at(number - 1) : Text();
}

} // namespace

QStringList splitLines(const QString& text)
{
    return splitLinesOf(text);
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    return splitLinesOf(bytes);
}

QString lineAt(const QStringList& lines, int number)
{
    return lineAtOf(lines, number);
}

QByteArray lineAt(const QList<QByteArray>& lines, int number)
{
    return lineAtOf(lines, number);
}

// A line break pasted into a field would split the file, and the next start would read every
// line after it in the wrong place.
QStringList composeSettingsLines(const SettingsView& view, const regional::Formats& formats)
{
    QStringList lines;
    lines.append(breaksAsBlanks(view.serverName()));
    lines.append(breaksAsBlanks(view.databaseFile()));
    lines.append(regional::dateTimeText(view.dailyTime(), formats));
    lines.append(regional::dateTimeText(view.interval(), formats));
    if (view.dailySelected())
        lines.append(QStringLiteral("IN"));
    if (view.intervalSelected())
        lines.append(QStringLiteral("ALL"));
    lines.append(breaksAsBlanks(view.backupFolder()));
    return lines;
}
