/*
 * Runs a copy of the built program as a separate process and watches it from outside. The
 * constructor lays out the folders and an environment that holds only what is inserted into it,
 * and start() hands that environment over, so changes to it must come before start(). After that
 * the state comes from three places: QProcess, the kernel's status file under /proc, and the
 * journal file. Setup that fails throws std::runtime_error, while the waits report failure by
 * returning false.
 */
#include "support/ProgramUnderTest.h"

#include "support/OrdinaryUser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <unistd.h>

namespace {

bool asRoot()
{
    return ::geteuid() == 0;
}

const passwd& nobody()
{
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr)
        throw std::runtime_error("this system has no user nobody to run the program as");
    return *user;
}

// A file that is missing or cannot be opened reads as empty, so callers can poll for one that does
// not exist yet.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The set of signals the process catches, from the kernel's own account.
quint64 caughtSignals(qint64 pid)
{
    for (const QByteArray& line :
        contentOf(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        // What follows the seven characters of the label is a hexadecimal mask in which signal n
        // has bit n - 1.
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    // No status file, as when the process has gone, counts as catching nothing.
    return 0;
}

} // namespace

ProgramUnderTest::ProgramUnderTest(const QString& folder, const QString& home)
    : m_folder(folder)
    , m_home(home)
{
    if (!QDir().mkpath(m_folder) || !QDir().mkpath(m_home + QStringLiteral("/runtime")))
        throw std::runtime_error("cannot make the program's folders");
    const QString program = m_folder + QStringLiteral("/dbbackup");
    // QFile::copy does not overwrite, so a folder that already holds a dbbackup makes the
    // constructor throw.
    if (!QFile::copy(QStringLiteral(DBBACKUP_EXECUTABLE), program))
        throw std::runtime_error("cannot copy " DBBACKUP_EXECUTABLE);
    // Others must pass through to reach the program and its home.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const QString& path :
        {QFileInfo(m_folder).path(), m_folder, QFileInfo(m_home).path(), m_home})
        QFile::setPermissions(path, open);
    QFile::setPermissions(m_home + QStringLiteral("/runtime"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    m_environment.insert(QStringLiteral("HOME"), m_home);
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home + QStringLiteral("/state"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/runtime"));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    // A sanitizer build's program reports as its tests do.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            m_environment.insert(QLatin1String(name), qEnvironmentVariable(name));
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void ProgramUnderTest::start()
{
    m_process.setProcessEnvironment(m_environment);
    const QString program = m_folder + QStringLiteral("/dbbackup");
    const QStringList asUser = OrdinaryUser::startsAsOrdinaryUser();
    // A non-empty list is a command that switches user: its first entry is started, the others are
    // its arguments, and the copy's path goes last.
    if (!asUser.isEmpty()) {
        // A home folder and all in it belong to the user.
        if (!OrdinaryUser::handOverTree(m_home))
            throw std::runtime_error("cannot hand the home folder to nobody");
        m_process.start(asUser.first(), asUser.mid(1) << program);
    } else {
        m_process.start(program, {});
    }
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error(
            "the program did not start: " + m_process.errorString().toStdString());
}

bool ProgramUnderTest::waitUntilCatching(int signalNumber, int timeoutMs)
{
    // SIGTERM, 15, gives bit 14, the mask 0x4000.
    const quint64 bit = quint64(1) << (signalNumber - 1);
    // The wait also stops when the process ends, so an early exit does not use up the timeout; the
    // last running() turns that case into false.
    return QTest::qWaitFor(
               [&] { return !running() || (caughtSignals(m_process.processId()) & bit) != 0; },
               timeoutMs)
        && running();
}

bool ProgramUnderTest::waitForJournal(const QString& text, int timeoutMs) const
{
    // Each poll reads the whole journal again, so text already there from an earlier start is
    // found at once.
    return QTest::qWaitFor(
        [&] { return QString::fromUtf8(contentOf(journal())).contains(text); }, timeoutMs);
}

void ProgramUnderTest::sendSignal(int signalNumber)
{
    ::kill(static_cast<pid_t>(m_process.processId()), signalNumber);
}

bool ProgramUnderTest::endedWithStatusZero() const
{
    return m_process.state() == QProcess::NotRunning
        && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void ProgramUnderTest::setWritableByRunner(const QString& path, bool writable)
{
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
        | (QFileInfo(path).isDir() ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                   : QFile::Permissions());
    // Permission bits do not hold root back, so here the owner decides. With writable false, root
    // owns the path and a folder has mode 0755: nobody can list and enter it but not change it. A
    // group of -1 leaves the group as it is.
    if (asRoot()) {
        const uid_t owner = writable ? nobody().pw_uid : 0;
        if (::chown(QFile::encodeName(path).constData(), owner, static_cast<gid_t>(-1)) != 0)
            throw std::runtime_error("cannot hand " + path.toStdString() + " over");
        QFile::setPermissions(path, readable | QFile::WriteOwner);
    } else {
        QFile::setPermissions(path, writable ? readable | QFile::WriteOwner : readable);
    }
}
