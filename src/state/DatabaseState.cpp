/*
 * Turns the state of one database into a JSON object and back, and makes the name that state is
 * kept under. The key constants and the enum names serve both directions, so the reader looks for
 * just what the writer puts down. Reading is strict about what it needs: a time that does not
 * parse or an unknown outcome refuses the whole object, and no half-filled state comes back.
 */
#include "state/DatabaseState.h"

#include <QCryptographicHash>
#include <QJsonValue>

namespace {

// Enough of the hash that two databases of one user never meet, short enough to read.
constexpr int kHashCharacters = 16;
// The readable part is for a person looking at the folder; the hash is what tells apart.
constexpr int kLongestReadablePart = 60;

// These texts stand in records already written. With the server key changed, stateFromJson would
// refuse those records; with the last_attempt key changed, it would take their attempt as absent.
const QString kServer = QStringLiteral("server");
const QString kDatabase = QStringLiteral("database");
const QString kLastAttempt = QStringLiteral("last_attempt");
const QString kLastSuccess = QStringLiteral("last_success");
const QString kLastVerify = QStringLiteral("last_verify");
const QString kTime = QStringLiteral("time");
const QString kOperation = QStringLiteral("operation");
const QString kOutcome = QStringLiteral("outcome");
const QString kFailingLine = QStringLiteral("failing_line");
const QString kFile = QStringLiteral("file");
const QString kSizeBytes = QStringLiteral("size_bytes");
const QString kDurationSeconds = QStringLiteral("duration_seconds");
const QString kSucceeded = QStringLiteral("succeeded");
const QString kFailed = QStringLiteral("failed");
const QString kStopped = QStringLiteral("stopped");

// "srv_C:\data\my db.fdb" becomes "srv_C_data_my_db.fdb": the colon and the backslash after it
// share one "_". Different inputs can give the same result, which the hash in databaseStateId
// makes up for.
QString readablePart(const QString& text)
{
    QString part;
    for (const QChar c : text) {
        // The limit to ASCII matters because isLetterOrNumber() alone also accepts letters of
        // every other script.
        const bool kept = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'-';
        // Runs of other characters become one "_".
        if (kept)
            part += c;
        else if (!part.endsWith(u'_'))
            part += u'_';
    }
    // A leading "." would make the file hidden on Unix. Text with no kept character at all is a
    // lone "_" by now and ends up empty.
    while (part.startsWith(u'.') || part.startsWith(u'_'))
        part.remove(0, 1);
    return part.left(kLongestReadablePart);
}

std::optional<DatabaseState::Operation> operationNamed(const QString& name)
{
    // Comparing through operationName keeps the names in one place. A new operation must join this
    // list too, or records that name it are written but no longer read.
    for (const auto operation : {DatabaseState::Operation::Backup, DatabaseState::Operation::Verify,
             DatabaseState::Operation::Prune}) {
        if (operationName(operation) == name)
            return operation;
    }
    return std::nullopt;
}

std::optional<QDateTime> timeOf(const QJsonObject& object)
{
    const QDateTime time = QDateTime::fromString(object.value(kTime).toString(), Qt::ISODate);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

QJsonValue orNull(const QString& text, bool present)
{
    return present ? QJsonValue(text) : QJsonValue(QJsonValue::Null);
}

// A part that is there but does not read makes the whole record unreadable: taken as absent it
// could hide a failed run.
struct PartReading {
    // False only for a value that is there and is neither null nor an object; stateFromJson then
    // gives up the whole record.
    bool readable = true;
    QJsonObject object;
    bool present() const { return !object.isEmpty(); }
};

PartReading partOf(const QJsonObject& record, const QString& key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    return value.isObject() ? PartReading{true, value.toObject()} : PartReading{false, {}};
}

} // namespace

QString databaseStateId(const QString& server, const QString& database)
{
    // The NUL between the texts keeps the border in the hash: "ab" with "c" and "a" with "bc"
    // would otherwise hash the same bytes.
    const QByteArray both = server.toUtf8() + '\0' + database.toUtf8();
    // Sixteen hex digits are the first 64 bits of the SHA-256. StateRecord builds file names from
    // this id, so any change to how it is made leaves existing records unfound by fileFor.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(both, QCryptographicHash::Sha256).toHex().left(kHashCharacters));
    const QString readable = readablePart(server + u'_' + database);
    return readable.isEmpty() ? hash : readable + u'-' + hash;
}

QString outcomeName(const DatabaseState::Attempt& attempt)
{
    // Success is asked first, so an attempt with both flags set is named succeeded.
    if (attempt.succeeded)
        return kSucceeded;
    return attempt.stopped ? kStopped : kFailed;
}

QString operationName(DatabaseState::Operation operation)
{
    switch (operation) {
    case DatabaseState::Operation::Backup:
        return QStringLiteral("backup");
    case DatabaseState::Operation::Verify:
        return QStringLiteral("verify");
    case DatabaseState::Operation::Prune:
        // Prune leaves the switch for the return below, which also gives the function a result on
        // every path.
        break;
    }
    return QStringLiteral("prune");
}

QString isoTime(const QDateTime& time)
{
    // Qt writes a local time in ISO format without any offset, so the time is first turned into
    // one with a fixed offset: 10800 seconds come out as "+03:00". Fractions of a second are
    // dropped.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject stateToJson(const DatabaseState& state)
{
    QJsonObject object{{kServer, state.server}, {kDatabase, state.database}};
    // The three keys start as null and are overwritten below, so a reader finds each of them
    // whether or not the part exists.
    object.insert(kLastAttempt, QJsonValue::Null);
    object.insert(kLastSuccess, QJsonValue::Null);
    object.insert(kLastVerify, QJsonValue::Null);
    if (const auto& attempt = state.lastAttempt) {
        object.insert(kLastAttempt,
            QJsonObject{{kTime, isoTime(attempt->time)},
                {kOperation, operationName(attempt->operation)}, {kOutcome, outcomeName(*attempt)},
                {kFailingLine, orNull(attempt->failingLine, !attempt->succeeded)}});
    }
    // JSON numbers are doubles here, which hold whole byte counts exactly up to 2^53. A size of
    // nothing is written as null, so it stays distinct from a file of 0 bytes.
    if (const auto& success = state.lastSuccess) {
        object.insert(kLastSuccess,
            QJsonObject{{kTime, isoTime(success->time)}, {kFile, success->file},
                {kSizeBytes,
                    success->sizeBytes ? QJsonValue(double(*success->sizeBytes))
                                       : QJsonValue(QJsonValue::Null)},
                {kDurationSeconds, success->durationSeconds}});
    }
    if (const auto& verify = state.lastVerify)
        object.insert(
            kLastVerify, QJsonObject{{kTime, isoTime(verify->time)}, {kFile, verify->file}});
    return object;
}

std::optional<DatabaseState> stateFromJson(const QJsonObject& object)
{
    // The type is checked first because toString() turns a missing or non-text value into an empty
    // string, which would pass for a real name.
    if (!object.value(kServer).isString() || !object.value(kDatabase).isString())
        return std::nullopt;
    DatabaseState state;
    state.server = object.value(kServer).toString();
    state.database = object.value(kDatabase).toString();

    const PartReading attempt = partOf(object, kLastAttempt);
    const PartReading success = partOf(object, kLastSuccess);
    const PartReading verify = partOf(object, kLastVerify);
    if (!attempt.readable || !success.readable || !verify.readable)
        return std::nullopt;
    if (attempt.present()) {
        const auto time = timeOf(attempt.object);
        const auto operation = operationNamed(attempt.object.value(kOperation).toString());
        const QString outcome = attempt.object.value(kOutcome).toString();
        // An empty operation or outcome, as toString() gives for a missing key, matches no known
        // name and is refused here as well.
        if (!time || !operation
            || (outcome != kSucceeded && outcome != kFailed && outcome != kStopped))
            return std::nullopt;
        // The fields are filled by position, so their order in Attempt matters. A null failing
        // line, as written for a success, reads back as empty text.
        state.lastAttempt = DatabaseState::Attempt{*time, *operation, outcome == kSucceeded,
            attempt.object.value(kFailingLine).toString(), outcome == kStopped};
    }
    if (success.present()) {
        const auto time = timeOf(success.object);
        const QJsonValue size = success.object.value(kSizeBytes);
        // The size may be null or a number, but its key must be there: a missing key gives an
        // undefined value, which is neither, and refuses the record. A missing duration is let
        // through and reads as 0.
        if (!time || !success.object.value(kFile).isString() || !(size.isNull() || size.isDouble()))
            return std::nullopt;
        state.lastSuccess = DatabaseState::Success{*time, success.object.value(kFile).toString(),
            size.isDouble() ? std::optional<qint64>(qint64(size.toDouble())) : std::nullopt,
            success.object.value(kDurationSeconds).toDouble()};
    }
    if (verify.present()) {
        const auto time = timeOf(verify.object);
        if (!time || !verify.object.value(kFile).isString())
            return std::nullopt;
        state.lastVerify =
            DatabaseState::PassedVerify{*time, verify.object.value(kFile).toString()};
    }
    return state;
}
