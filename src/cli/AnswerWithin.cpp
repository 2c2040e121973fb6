#include "cli/AnswerWithin.h"

#include "common/Failure.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

// Until the child's end of the pipe closes; false when the deadline comes first.
bool readToEnd(int fd, const QDeadlineTimer& deadline, QByteArray& bytes)
{
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int count = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        bytes.append(buffer, n);
    }
}

[[noreturn]] void runChild(int answerEnd, const std::function<QByteArray()>& work)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::signal(signalNumber, SIG_DFL);
    try {
        writeAll(answerEnd, work());
    } catch (...) {
        // Everything, whatever its type: this is the child's outermost frame, as main() is a
        // program's. Anything that left it would unwind through the copy of the parent's stack
        // and be caught there, and the child would go on running the parent's code. No answer:
        // the parent says so.
    }
    ::_exit(0);
}

} // namespace

std::optional<QByteArray> answerWithin(int timeoutMs, const std::function<QByteArray()>& work)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw Failure(QStringLiteral("no pipe: ") + systemErrorText(errno));
    const QDeadlineTimer deadline(timeoutMs);
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        throw Failure(QStringLiteral("no child process: ") + systemErrorText(error));
    }
    if (child == 0) {
        ::close(ends[0]);
        runChild(ends[1], work);
    }
    ::close(ends[1]);
    QByteArray answer;
    const bool answered = readToEnd(ends[0], deadline, answer);
    ::close(ends[0]);
    if (!answered)
        ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    if (!answered)
        return std::nullopt;
    return answer;
}
