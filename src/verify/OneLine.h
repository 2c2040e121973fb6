#pragma once

#include <QString>

// A text of several lines (the client library joins the messages of one failure with newlines,
// the validation's counts come with tabs) as one line for the log: the lines simplified, the
// empty ones dropped, the rest joined by "; ".
QString oneLine(const QString& text);
