#include "restore/RestoreRun.h"

#include "common/BusyCursor.h"
#include "common/ServerText.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/Sessions.h"
#include "gbk/BackupFileCheck.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

const QString kNoSourceText = QStringLiteral("Укажите источник");
const QString kNoTargetText = QStringLiteral("Укажите фаил БД куда востанавливать");
const QString kMissingSourceText = QStringLiteral("Нет файла источника");
const QString kExistingTargetText =
    QStringLiteral("Фаил базы уже существует\rнужно указать новый фаил");
const QString kBrokenBackupText =
    QStringLiteral("Фаил бекапа неполный или битый\rвостанавливать из него нельзя");
const QString kNoDatabaseText = QStringLiteral("БД не востановлена\rфаил базы не создан");
const QString kWarningText =
    QStringLiteral("Это опасная операция. Вы должны быть уверены что Бакап не битый ?");
const QString kStartFailedText = QStringLiteral("ошибка востановления!!!");
const QString kBeginsBanner =
    QStringLiteral("==================== Restore begins ====================");
const QString kEndsBanner =
    QStringLiteral("=================== Restore ends =======================");

// How gbak starts the report of a failure. It is looked for in the upper-cased line, so it is
// found in small letters too.
const std::string kErrorMarker = "GBAK: ERROR ";

// Only a to z: the bytes of Cyrillic letters and everything else reach the log as they came.
std::string upperLatin(std::string line)
{
    for (char& c : line) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return line;
}

// The path as the server gets it: trimmed as the request trims it, and a relative one completed
// against this process's current folder, the one the file checks resolve it against. The server
// would resolve it against its own working folder, and so restore or overwrite another file.
QString serverPath(const QString& field)
{
    const QString path = fromServerBytes(fb::blocks::trimmed(toServerBytes(field)));
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::currentPath() + QLatin1Char('/') + path;
}

// A file the check cannot judge goes to the server, which has the last word on it.
bool mayBeWhole(const QString& backup)
{
    const BackupFileVerdict::Kind kind = checkBackupFile(backup).kind;
    return kind == BackupFileVerdict::Kind::Whole || kind == BackupFileVerdict::Kind::CannotJudge;
}

// CR LF after the target, then a lone CR before the source: the text is the tool's own, byte
// for byte, like every text it shows, odd line end included.
QString summaryText(const QString& source, const QString& target)
{
    return QStringLiteral("Сохранить в ") + target + QStringLiteral("\r\n\r")
        + QStringLiteral(" из бекапа ") + source + QStringLiteral("\r\n");
}

// The restore button is off from the start on, and on again at the end of the run, however it
// ends.
class RestoreButtonOff {
public:
    explicit RestoreButtonOff(RestoreView& view)
        : m_view(view)
    {
        m_view.setRestoreEnabled(false);
    }
    ~RestoreButtonOff() { end(); }
    RestoreButtonOff(const RestoreButtonOff&) = delete;
    RestoreButtonOff& operator=(const RestoreButtonOff&) = delete;

    void end()
    {
        if (!std::exchange(m_ended, true))
            m_view.setRestoreEnabled(true);
    }

private:
    RestoreView& m_view;
    bool m_ended = false;
};

} // namespace

RestoreRun::RestoreRun(fb::Service& service, RestoreView& view)
    : m_service(service)
    , m_view(view)
{
}

void RestoreRun::run(const RestoreInput& input)
{
    if (!fieldsFilled(input.source, input.target))
        return;
    const QString source = serverPath(input.source);
    const QString target = serverPath(input.target);
    if (!pathsAccepted(source, target))
        return;
    if (!m_view.confirmWarning(kWarningText))
        return;

    BusyCursor busy(m_view);
    m_service.setProtocol(fb::Protocol::Local);
    m_service.setParams(credentialLines(input.login, input.password));
    m_view.message(summaryText(source, target));

    // However the run ends from here, the service is detached, then the window is ready for the
    // next restore, then the cursor ends; a lost connection or a reply we cannot read goes on
    // to the general error handler after all three.
    RestoreButtonOff buttonOff(m_view);
    fb::ServiceSession session(m_service);
    if (!started(source, target)) {
        m_view.message(kStartFailedText);
        buttonOff.end();
        return;
    }

    m_view.appendLog(kBeginsBanner);
    copyOutputToLog();
    session.end();
    buttonOff.end();
    m_view.appendLog(kEndsBanner);
    // The server may end its output as after a good restore and still have made nothing.
    if (!QFileInfo::exists(target))
        m_view.message(kNoDatabaseText);
}

// A field counts as empty only when it holds no characters at all: a blank is not empty.
bool RestoreRun::fieldsFilled(const QString& source, const QString& target)
{
    if (source.isEmpty()) {
        m_view.message(kNoSourceText);
        return false;
    }
    if (target.isEmpty()) {
        m_view.message(kNoTargetText);
        return false;
    }
    return true;
}

// The paths the server gets are the paths tested: a folder is not a file, and a backup that
// cannot be whole is never sent.
bool RestoreRun::pathsAccepted(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile()) {
        m_view.message(kMissingSourceText);
        return false;
    }
    if (QFileInfo(target).isFile()) {
        m_view.message(kExistingTargetText);
        return false;
    }
    if (!mayBeWhole(source)) {
        m_view.message(kBrokenBackupText);
        return false;
    }
    return true;
}

// Whatever the server or the request builder refuses here, the server's own text is not shown:
// the user gets one message and a window ready for another try.
bool RestoreRun::started(const QString& source, const QString& target)
{
    try {
        m_service.attach();
        fb::blocks::RestoreRequest request;
        request.backupFile = toServerBytes(source);
        request.databaseFile = toServerBytes(target);
        m_service.start(fb::blocks::restoreRequest(request));
        return true;
    } catch (const fb::Error&) {
        return false;
    }
}

// Once the server has reported an error, the rest of its output is read to the end but not
// logged, so the error stays the last thing in the log.
void RestoreRun::copyOutputToLog()
{
    bool errorSeen = false;
    while (!m_service.eof()) {
        m_view.processEvents();
        const std::string line = m_service.nextLine();
        if (errorSeen)
            continue;
        const std::string upper = upperLatin(line);
        errorSeen = upper.find(kErrorMarker) != std::string::npos;
        m_view.appendLog(fromServerBytes(upper));
    }
}
