/*
 * Copies character by character and skips the LF that follows a CR, so "a\r\nb" gives "a b" while
 * "a\n\nb" keeps two blanks.
 */
#include "common/LineBreaks.h"

QString breaksAsBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            result += u' ';
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}
