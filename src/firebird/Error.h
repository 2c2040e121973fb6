#pragma once

#include <stdexcept>
#include <string>

// How failures travel through this program.
//
// Inside the layers a failure is an exception derived from std::exception whose what() holds
// the text worth showing, in UTF-8: the server's or the client library's own words, the
// system's (strerror, QFile::errorString), or ours. The Firebird layer throws fb::Error; the
// Qt layers throw Failure and read any of them with failureText() (common/Failure.h). What a
// job holds of a server is given back on every path by an owner: ServiceSession and SqlSession
// (firebird/Sessions.h) for a job's attachment and connection, the handle owners of
// ClientHandles.h below them.
//
// What a run expects to meet is no exception but a value: a file the restore refuses, the
// verdict of a backup file check, the outcome of a verify, a desktop notice not sent and why,
// a start the server refused (its log line).
//
// Exceptions end at two boundaries: the window's general error handler (TF_Backup::runGuarded:
// a box and a journal line, and the program goes on) and each command's run() in src/cli (a
// line on standard error, one in the journal, the exit status). A catch anywhere else takes
// what it means, fb::Error for a refusal of the server, std::exception for any failure of a
// step that the job reports as that step's line, and never everything, except where catching
// everything is the point; the catch says why.
namespace fb {

// Every failure of the Firebird layer: a refused call carries the client library's own
// description, a refusal of ours carries our text.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace fb
