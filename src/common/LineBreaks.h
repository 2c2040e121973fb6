#pragma once

#include <QString>

// The text with each line break (CR LF, a lone CR or a lone LF) turned into one blank, for
// places that hold one line only: a line of the settings file, a line of the journal.
QString breaksAsBlanks(const QString& text);
