#include "restore/RestoreRun.h"

#include "common/BusyCursor.h"
#include "common/ServerText.h"
#include "firebird/ParameterBlocks.h"
#include "gbk/BackupFileCheck.h"

#include <QDir>
#include <QFileInfo>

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

    if (!started(source, target))
        return;

    m_view.appendLog(kBeginsBanner);
    try {
        copyOutputToLog();
    } catch (...) {
        // A lost connection or a reply we cannot read: the error goes on to the general error
        // handler, but the window must be ready for the next restore.
        detachIfActive();
        m_view.setRestoreEnabled(true);
        throw;
    }
    detachIfActive();
    m_view.setRestoreEnabled(true);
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

// Whatever goes wrong here, the server's own text is not shown: the user gets one message and a
// window ready for another try.
bool RestoreRun::started(const QString& source, const QString& target)
{
    try {
        m_view.setRestoreEnabled(false);
        m_service.attach();
        fb::blocks::RestoreRequest request;
        request.backupFile = toServerBytes(source);
        request.databaseFile = toServerBytes(target);
        m_service.start(fb::blocks::restoreRequest(request));
        return true;
    } catch (...) {
        m_view.message(kStartFailedText);
        m_view.setRestoreEnabled(true);
        m_service.detach();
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

void RestoreRun::detachIfActive()
{
    if (m_service.active())
        m_service.detach();
}
