/*
 * Cuts text or bytes into lines in a single pass and looks lines up by their number. Each pair of
 * overloads forwards to one template, so a line number found in the text means the same line in
 * its bytes.
 */
#include "settings/SettingsLines.h"

namespace {

// QString and QByteArray alike: the breaks are the same characters in the text and in its bytes.
template <typename Text> QList<Text> splitLinesOf(const Text& text)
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
        // CR LF counts as one break, two LFs as two: "a\r\n\nb" gives "a", an empty line and "b".
        if (c == u'\r' && i < text.size() && text.at(i) == u'\n')
            ++i;
        start = i;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

template <typename Text> Text lineAtOf(const QList<Text>& lines, int number)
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
