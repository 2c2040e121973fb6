#include "backup/BackupNameRecord.h"

#include "common/Failure.h"
#include "common/UserFolders.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <utility>

namespace {

constexpr int kDaysKept = 31;

// The form in which two spellings of one path on the server compare equal.
QString comparableFileName(const QString& file)
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path).toCaseFolded();
}

QString recordFileName(const QString& comparable)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(comparable.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The n-th name to try: the designed one first, then "…_18-28_2.gbk" and on.
QString candidateName(const QString& designedFile, int n)
{
    if (n == 1)
        return designedFile;
    const QString extension = QStringLiteral(".gbk");
    const QString stem =
        designedFile.endsWith(extension) ? designedFile.chopped(extension.size()) : designedFile;
    return stem + QLatin1Char('_') + QString::number(n) + extension;
}

[[noreturn]] void fail(const QString& what, const QFile& file)
{
    throw Failure(
        what + QLatin1Char(' ') + file.fileName() + QStringLiteral(": ") + file.errorString());
}

// One name's record: the name, the database that uses it, and how many runs took it.
class NameRecordFile {
public:
    explicit NameRecordFile(const QString& path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadWrite))
            fail(QStringLiteral("Cannot open"), m_file);
        const QByteArray text = m_file.readAll();
        m_blank = text.isEmpty();
        m_fields = QJsonDocument::fromJson(text).object();
    }

    bool blank() const { return m_blank; }
    // A record that cannot be read (a run ended while writing it) matches no database.
    bool usedBy(const QString& file, const QString& server, const QString& database) const
    {
        return m_fields.value(QStringLiteral("file")).toString() == file
            && m_fields.value(QStringLiteral("server")).toString() == server
            && m_fields.value(QStringLiteral("database")).toString() == database;
    }
    int claims() const { return m_fields.value(QStringLiteral("claims")).toInt(); }
    QJsonObject& fields() { return m_fields; }

    // Written in place, never replaced: the file is also the lock of the name, and a new file
    // would be a lock of its own. Writing also dates the last use.
    void write(const QString& file, const QString& spelling, const QString& server,
        const QString& database, int claims, bool here)
    {
        m_fields = QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("name"), spelling},
            {QStringLiteral("server"), server}, {QStringLiteral("database"), database},
            {QStringLiteral("claims"), claims}};
        if (here)
            m_fields.insert(QStringLiteral("here"), true);
        writeFields();
    }

    void writeFields()
    {
        const QByteArray text = QJsonDocument(m_fields).toJson(QJsonDocument::Compact);
        if (!m_file.resize(0) || !m_file.seek(0) || m_file.write(text) != text.size()
            || !m_file.flush())
            fail(QStringLiteral("Cannot write"), m_file);
    }

    // A verify does not make the name newer: its time stays that of the run that took it.
    void writeFieldsKeepingTime()
    {
        const QDateTime used = m_file.fileTime(QFileDevice::FileModificationTime);
        writeFields();
        if (!m_file.setFileTime(used, QFileDevice::FileModificationTime))
            fail(QStringLiteral("Cannot date"), m_file);
    }

private:
    QFile m_file;
    bool m_blank = true;
    QJsonObject m_fields;
};

// The fields of a record, only to read them; nothing when it cannot be opened.
std::optional<QJsonObject> recordFields(const QString& recordPath)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A record of a file on this machine whose file is still there.
bool isHereAndThere(const QString& recordPath)
{
    const std::optional<QJsonObject> read = recordFields(recordPath);
    if (!read)
        return false;
    const QJsonObject& fields = *read;
    return fields.value(QStringLiteral("here")).toBool()
        && QFileInfo::exists(fields.value(QStringLiteral("name")).toString());
}

} // namespace

BackupNameReservation::BackupNameReservation(
    QString fileName, QString choosingLockPath, QString recordPath, bool firstClaim, FileLock lock)
    : m_fileName(std::move(fileName))
    , m_choosingLockPath(std::move(choosingLockPath))
    , m_recordPath(std::move(recordPath))
    , m_firstClaim(firstClaim)
    , m_lock(std::move(lock))
{
}

// A run of the same database that took the name meanwhile raised the count of claims: the
// name is then its, and stays.
void BackupNameReservation::forgetUnused()
{
    if (!m_firstClaim)
        return;
    const FileLock choosing = FileLock::acquire(m_choosingLockPath);
    if (NameRecordFile(m_recordPath).claims() == 1)
        QFile::remove(m_recordPath);
    m_firstClaim = false;
}

BackupNameRecord::BackupNameRecord(QString folder)
    : m_folder(std::move(folder))
{
}

BackupNameReservation BackupNameRecord::reserve(const QString& designedFile,
    const QString& serverName, const QString& databaseName, bool fileIsHere) const
{
    const QString names = namesFolder();
    // The names tell which databases were backed up where: for this user's eyes only.
    QString reason;
    if (!makeOwnerOnlyFolder(names, reason))
        throw Failure(QStringLiteral("The record of backup names cannot be kept: ") + reason);

    QString chosen;
    QString recordPath;
    int claims = 0;
    {
        const FileLock choosing = FileLock::acquire(choosingLockPath());
        forgetOldNames();
        for (int n = 1; chosen.isEmpty(); ++n) {
            const QString candidate = candidateName(designedFile, n);
            const QString comparable = comparableFileName(candidate);
            recordPath = names + QLatin1Char('/') + recordFileName(comparable);
            NameRecordFile record(recordPath);
            if (record.blank() || record.usedBy(comparable, serverName, databaseName)) {
                claims = record.claims() + 1;
                record.write(comparable, candidate, serverName, databaseName, claims, fileIsHere);
                chosen = candidate;
            }
        }
    }
    // Only a run of the same database can hold this lock now; it is waited for outside the
    // choosing, so that runs of other databases go on choosing meanwhile.
    FileLock writing = FileLock::acquire(recordPath);
    return BackupNameReservation(
        chosen, choosingLockPath(), recordPath, claims == 1, std::move(writing));
}

QVector<RecordedBackupName> BackupNameRecord::namesUsedIn(
    const QString& folder, const QString& serverName, const QString& databaseName) const
{
    const QString comparableFolder = comparableFileName(folder);
    QVector<RecordedBackupName> names;
    for (const QFileInfo& path : QDir(namesFolder()).entryInfoList(QDir::Files)) {
        const std::optional<QJsonObject> read = recordFields(path.filePath());
        if (!read)
            continue;
        const QJsonObject& fields = *read;
        const QString comparable = fields.value(QStringLiteral("file")).toString();
        if (fields.value(QStringLiteral("server")).toString() != serverName
            || fields.value(QStringLiteral("database")).toString() != databaseName
            || comparableFileName(comparable.left(comparable.lastIndexOf(QLatin1Char('/')) + 1))
                != comparableFolder)
            continue;
        const QString spelling = fields.value(QStringLiteral("name")).toString();
        names.append({spelling.isEmpty() ? comparable : spelling, path.lastModified(),
            !FileLock::tryAcquire(path.filePath()).has_value(),
            QDateTime::fromString(
                fields.value(QStringLiteral("verified")).toString(), Qt::ISODateWithMs)});
    }
    return names;
}

void BackupNameRecord::recordVerifyPassed(
    const QString& file, const QString& serverName, const QString& databaseName) const
{
    // A name never reserved (a file another tool made) has no record, and maybe no folder of
    // records to lock.
    const QString recordPath = recordPathOf(file);
    if (!QFileInfo::exists(recordPath))
        return;
    const FileLock choosing = FileLock::acquire(choosingLockPath());
    if (!QFileInfo::exists(recordPath))
        return;
    NameRecordFile record(recordPath);
    if (!record.usedBy(comparableFileName(file), serverName, databaseName))
        return;
    record.fields().insert(
        QStringLiteral("verified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    record.writeFieldsKeepingTime();
}

void BackupNameRecord::forget(
    const QString& file, const QString& serverName, const QString& databaseName) const
{
    const QString recordPath = recordPathOf(file);
    if (!QFileInfo::exists(recordPath))
        return;
    const FileLock choosing = FileLock::acquire(choosingLockPath());
    if (!QFileInfo::exists(recordPath)
        || !NameRecordFile(recordPath).usedBy(comparableFileName(file), serverName, databaseName))
        return;
    if (const auto unused = FileLock::tryAcquire(recordPath))
        QFile::remove(recordPath);
}

QString BackupNameRecord::recordPathOf(const QString& file) const
{
    return namesFolder() + QLatin1Char('/') + recordFileName(comparableFileName(file));
}

QString BackupNameRecord::namesFolder() const
{
    return m_folder + QStringLiteral("/backup-names");
}

QString BackupNameRecord::choosingLockPath() const
{
    return m_folder + QStringLiteral("/backup-names.lock");
}

// A name in use is never forgotten: its record was written when its run began, and its lock
// is held until the run ends.
void BackupNameRecord::forgetOldNames() const
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addDays(-kDaysKept);
    const QFileInfoList records = QDir(namesFolder()).entryInfoList(QDir::Files);
    for (const QFileInfo& record : records) {
        if (record.lastModified() >= oldest || isHereAndThere(record.filePath()))
            continue;
        if (const auto unused = FileLock::tryAcquire(record.filePath()))
            QFile::remove(record.filePath());
    }
}
