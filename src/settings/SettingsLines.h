#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The settings file's text as lines: each ends at CR LF, at a lone CR or at a lone LF. A break
// at the very end of the text starts no further line. The file's bytes split the same way, line
// for line, whatever they hold: in UTF-8 no byte of another character is a CR or an LF.
QStringList splitLines(const QString& text);
QList<QByteArray> splitLines(const QByteArray& bytes);

// Line `number` (counted from 1), or empty text when the file does not have it.
QString lineAt(const QStringList& lines, int number);
QByteArray lineAt(const QList<QByteArray>& lines, int number);
