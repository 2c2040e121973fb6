#include "common/ActivityJournal.h"

#include "common/Failure.h"
#include "common/LineBreaks.h"
#include "common/UserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "2026-12-30T22:00:00+03:00 ": the offset is always written, +00:00 included, so that every line
// names its moment whatever the zone of the machine that reads it.
QString stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offsetMinutes = now.offsetFromUtc() / 60;
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + (offsetMinutes < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2 ")
              .arg(absolute / 60, 2, 10, QLatin1Char('0'))
              .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

QString rotatedName(const QString& path, int number)
{
    return path + u'.' + QString::number(number);
}

// A file missing on the way is no failure: another program writing the same journal may have
// rotated it a moment before.
bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
        || errno == ENOENT;
}

} // namespace

QString ActivityJournal::defaultPath()
{
    return userStateFolder() + QStringLiteral("/activity.log");
}

QString ActivityJournal::runOn(const QString& server, const QString& path)
{
    return server + u':' + path;
}

ActivityJournal::ActivityJournal(const QString& path)
    : m_path(path)
{
}

void ActivityJournal::nameRun(const QString& name)
{
    m_runName = breaksAsBlanks(name);
}

void ActivityJournal::append(const QString& line) noexcept
{
    try {
        const QString text = breaksAsBlanks(line);
        m_recentLines.append(text);
        if (m_recentLines.size() > kRecentLines)
            m_recentLines.removeFirst();
        QString reason;
        if (write((stamp() + runTag() + text + u'\n').toUtf8(), reason) || m_failureTold)
            return;
        m_failureTold = true;
        const QByteArray told = QStringLiteral("dbbackup: cannot write the journal %1: %2\n")
                                    .arg(QDir::toNativeSeparators(m_path), reason)
                                    .toLocal8Bit();
        std::fwrite(told.constData(), 1, std::size_t(told.size()), stderr);
        std::fflush(stderr);
    } catch (const std::bad_alloc&) {
        // No memory for the line's text, the one thing here that throws: the line is lost, the
        // caller goes on.
    }
}

// "[4242 localhost:/var/db/sales.fdb] ": the process, read anew for each line, and what it
// works on.
QString ActivityJournal::runTag() const
{
    const QString pid = QString::number(::getpid());
    return u'[' + (m_runName.isEmpty() ? pid : pid + u' ' + m_runName) + QStringLiteral("] ");
}

bool ActivityJournal::write(const QByteArray& bytes, QString& reason) const
{
    if (!makeOwnerOnlyFolder(QFileInfo(m_path).absolutePath(), reason))
        return false;
    // Plain system calls: each line reaches the file before append returns, so a crash keeps
    // it, and nothing but the one line of append ever goes to standard error.
    const int file = ::open(
        QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        reason = systemErrorText(errno);
        return false;
    }
    bool written = true;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(file, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n;
    }
    struct stat status {};
    const bool full = written && ::fstat(file, &status) == 0 && status.st_size > kRotationSize;
    if (!written)
        reason = systemErrorText(errno);
    ::close(file);
    if (full && !rotate()) {
        reason = QStringLiteral("it cannot be rotated: %1").arg(systemErrorText(errno));
        return false;
    }
    return written;
}

bool ActivityJournal::rotate() const
{
    for (int number = kKeptFiles - 1; number >= 1; --number) {
        if (!renameOver(rotatedName(m_path, number), rotatedName(m_path, number + 1)))
            return false;
    }
    return renameOver(m_path, rotatedName(m_path, 1));
}
