#pragma once

#include <QString>

#include <cstring>
#include <exception>
#include <stdexcept>

// A failure of the Qt layers (the jobs, the settings, the journal, the command line), with the
// text to show; the convention is in firebird/Error.h. The text travels as UTF-8, which is also
// what toLocal8Bit gives and fromLocal8Bit takes on Linux under Qt 6, whatever the locale
// (LC_ALL=C included); the system's texts under a UTF-8 locale arrive in it already.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& text)
        : std::runtime_error(text.toUtf8().toStdString())
    {
    }
};

// The system's own words for an errno value, in the locale's language, as the layers report it.
inline QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The text of any failure of the layers, fb::Error's included, for a log line, a box or
// standard error.
inline QString failureText(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}
