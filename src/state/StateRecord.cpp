/*
 * Keeps one JSON file per database and changes it by reading, altering and replacing it under a
 * lock. The three record functions differ only in the change they hand to update(), which does all
 * the writing. The readers take no lock: they rely on the file being replaced as a whole. A file
 * that does not read is handled by the caller: update() starts anew, readAll() leaves it out and
 * readFor() throws.
 */
#include "state/StateRecord.h"

#include "backup/FileLock.h"
#include "common/Failure.h"
#include "state/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {

const QString kRecordEnding = QStringLiteral(".json");
// Beside each record, and never renamed: a file replaced by a rename could not be the lock.
const QString kLockEnding = QStringLiteral(".lock");

// Missing is kept apart from Unreadable because readFor() answers the first with an empty state
// and the second with a Failure.
enum class Reading { Missing, Read, Unreadable };

// Sets `state` only on Read and `reason` only on Unreadable, so after Missing both are as the
// caller left them.
Reading readRecord(const QString& path, DatabaseState& state, QString& reason)
{
    // One call that opens the file or says it is not there: a check before the open saw
    // records missing while another run renamed a new one over them.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A databases folder that does not exist yet gives ENOENT as well, so before the first
        // update a record counts as missing, not as unreadable.
        if (errno == ENOENT)
            return Reading::Missing;
        reason = systemErrorText(errno);
        return Reading::Unreadable;
    }
    QFile file;
    // AutoCloseHandle hands the descriptor to the QFile, which closes it on every return below; by
    // default QFile leaves a descriptor it was given open.
    file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const auto read = document.isObject() ? stateFromJson(document.object()) : std::nullopt;
    if (!read) {
        // No parse error here means the JSON is sound but is not an object, or is one that
        // stateFromJson refused.
        reason = error.error != QJsonParseError::NoError
            ? error.errorString()
            : QStringLiteral("not a record of this program");
        return Reading::Unreadable;
    }
    state = *read;
    return Reading::Read;
}

QString doesNotRead(const QString& path, const QString& reason)
{
    return QStringLiteral("the state record %1 does not read: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

StateRecord::StateRecord(QString folder)
    : m_folder(std::move(folder))
{
}

QString StateRecord::databasesFolder() const
{
    return m_folder + QStringLiteral("/databases");
}

QString StateRecord::fileFor(const QString& server, const QString& database) const
{
    return databasesFolder() + u'/' + databaseStateId(server, database) + kRecordEnding;
}

DatabaseState StateRecord::recordAttempt(
    const QString& server, const QString& database, const DatabaseState::Attempt& attempt) const
{
    return update(server, database, [&](DatabaseState& state) { state.lastAttempt = attempt; });
}

DatabaseState StateRecord::recordSuccess(
    const QString& server, const QString& database, const DatabaseState::Success& success) const
{
    // Both parts change inside one update, so no reader can see the new success beside the older
    // attempt. The empty last value is the failing line, and `stopped` keeps its default of false.
    return update(server, database, [&](DatabaseState& state) {
        state.lastSuccess = success;
        state.lastAttempt =
            DatabaseState::Attempt{success.time, DatabaseState::Operation::Backup, true, {}};
    });
}

DatabaseState StateRecord::recordVerifyPassed(
    const QString& server, const QString& database, const DatabaseState::PassedVerify& verify) const
{
    return update(server, database, [&](DatabaseState& state) {
        state.lastVerify = verify;
        state.lastAttempt =
            DatabaseState::Attempt{verify.time, DatabaseState::Operation::Verify, true, {}};
    });
}

DatabaseState StateRecord::update(const QString& server, const QString& database,
    const std::function<void(DatabaseState&)>& change) const
{
    // The records name the user's databases and where their backups lie: for this user's eyes.
    QString reason;
    if (!makeOwnerOnlyFolder(databasesFolder(), reason))
        throw Failure(
            QStringLiteral("the state of %1:%2 cannot be kept: %3").arg(server, database, reason));
    const QString path = fileFor(server, database);
    // For "x.json" the lock file is "x.lock". The lock is taken before the read and held in a
    // local until the function returns: with the read outside it, two runs could start from the
    // same old record, and the later write would drop the other's change.
    const FileLock lock = FileLock::acquire(path.chopped(kRecordEnding.size()) + kLockEnding);

    DatabaseState state;
    // A record that does not read (changed by hand) is started anew rather than kept from
    // recording ever again.
    if (readRecord(path, state, reason) != Reading::Read)
        state = DatabaseState();
    // Set after the read, since a state begun anew has neither text, and stateFromJson needs both
    // to be strings.
    state.server = server;
    state.database = database;
    change(state);
    replaceWholeFile(path, QJsonDocument(stateToJson(state)).toJson(QJsonDocument::Indented),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return state;
}

QList<DatabaseState> StateRecord::readAll(QStringList* unreadable) const
{
    QList<DatabaseState> states;
    // The filter passes over the lock files in the same folder. A folder that does not exist lists
    // nothing, so the result is then an empty list and no error.
    const QStringList names =
        QDir(databasesFolder())
            .entryList({QLatin1Char('*') + kRecordEnding}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        DatabaseState state;
        QString reason;
        const QString path = databasesFolder() + u'/' + name;
        if (readRecord(path, state, reason) == Reading::Read)
            states.append(state);
        else if (unreadable != nullptr)
            unreadable->append(doesNotRead(path, reason));
    }
    // The listing is in the order of file names, where other characters have become "_" and long
    // names are cut, so it can differ from the order of the texts themselves.
    std::sort(states.begin(), states.end(), [](const DatabaseState& a, const DatabaseState& b) {
        return std::pair(a.server, a.database) < std::pair(b.server, b.database);
    });
    return states;
}

DatabaseState StateRecord::readFor(const QString& server, const QString& database) const
{
    DatabaseState state;
    QString reason;
    const QString path = fileFor(server, database);
    switch (readRecord(path, state, reason)) {
    case Reading::Read:
        return state;
    case Reading::Unreadable:
        throw Failure(doesNotRead(path, reason));
    case Reading::Missing:
        break;
    }
    // Only a missing file comes this far; the caller gets a state that names its database and for
    // which empty() is true.
    state.server = server;
    state.database = database;
    return state;
}
