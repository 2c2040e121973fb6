#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// What the server refuses only once it has taken the request, when its own thread opens the
// files: the service start and the first read of its output race to report it.
enum class LateRefusal {
    Backup, // a database it cannot open, a backup folder it cannot write into
    RestoreWithoutDatabase, // a restore request that names no database
    RestoreIntoMissingFolder, // a restore into a folder that does not exist
    RestoreOfUnknownFormat, // a backup file of a format number it does not read
};

// Where the refusal surfaces.
enum class RefusalMoment { Start, FirstRead, StartOrFirstRead };

// The private Firebird server that scripts/test starts for a run, as its environment describes
// it: DBBACKUP_TEST_SERVER ("localhost/3051"), DBBACKUP_TEST_USER, DBBACKUP_TEST_PASSWORD,
// DBBACKUP_TEST_DIR (a folder the server and the test both write) and DBBACKUP_TEST_FBROOT.
//
// The helpers run Firebird's own tools against that server over TCP, so every file they make is
// made by the server, as user firebird, like the files the program has the server make. They
// check the program's work independently of its own Firebird layer. Each throws
// std::runtime_error with the tool's own message when the tool fails.
class TestServer {
public:
    // Throws std::runtime_error naming what is missing when the environment describes no server.
    explicit TestServer(
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    QString server() const { return m_server; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString workDir() const { return m_workDir; }
    QString fbRoot() const { return m_fbRoot; }

    // The server's own major version, 3 or 4, as its service manager gives it.
    int majorVersion() const;

    // Where this server reports a refusal of that kind. Firebird 3 answers the start before its
    // thread opens any file, so the refusal mostly comes with the first read and now and then
    // (up to eight runs in a hundred here, more on a busy machine) with the start. Firebird 4
    // answers once a backup has its database and its file, or a restore its request checked and
    // its backup file open: those refusals come with the start, a new database it cannot create
    // comes with the first read, and a format it does not read still races. Throws for any
    // other version.
    RefusalMoment refusalMoment(LateRefusal refusal) const;
    // Empty where a refusal of that kind seen at the start (atTheStart) or at the first read is
    // what this server does, else what it does instead.
    std::string unexpectedMoment(LateRefusal refusal, bool atTheStart) const;

    // "<server>:<path>", the way a client names a database on this server.
    QString databaseAddress(const QString& path) const;

    // "<workDir>/<stem>-<pid>-<n>.<ext>" (ext with or without its dot), naming no existing file.
    QString uniquePath(const QString& stem, const QString& ext) const;

    // Has the server create the database (character set WIN1251, as the program attaches with)
    // and commits ddlSql, a script of ';'-terminated statements, in it.
    void createDatabase(const QString& path, const QString& ddlSql = {}) const;
    // The same, logged in as `user`, who owns the database then.
    void createDatabaseAs(const QString& user, const QString& password, const QString& path,
        const QString& ddlSql = {}) const;

    // Runs an isql script against the database and returns what isql printed.
    QString isql(const QString& path, const QString& sql) const;
    // What one statement prints, heading off, blanks squeezed.
    QString query(const QString& path, const QString& sql) const;

    // A database for a test to back up and restore: its stock table holds three rows and has an
    // index of its own; moreSql adds to it.
    void createStockDatabase(const QString& path, const QString& moreSql = {}) const;
    // The stock rows, "1:first 2:second 3:third" while they are as made.
    QString stockRows(const QString& path) const;
    static QString expectedStockRows() { return QStringLiteral("1:first 2:second 3:third"); }

    // gbak -b through the server's service manager: the server writes the file.
    void gbakBackup(const QString& databasePath, const QString& backupPath,
        const QStringList& switches = {}) const;
    // gbak -b run here as a client of the server: this process writes the file, in the format of
    // the client's own gbak. switches are gbak's own, such as "-nt".
    void gbakBackupHere(const QString& databasePath, const QString& backupPath,
        const QStringList& switches = {}) const;
    void gbakRestore(const QString& backupPath, const QString& newDatabasePath) const;

    // Points this process's own client library at the server's root (FIREBIRD, FIREBIRD_LOCK),
    // where a Local attach finds the server's port. The library reads them once, when it is first
    // loaded, so call this before the first attach.
    void pointClientLibraryHere() const;

private:
    QString lockDir() const { return m_fbRoot + QStringLiteral("/lock"); }
    QString runTool(
        const QString& program, const QStringList& arguments, const QString& input) const;

    QProcessEnvironment m_toolEnvironment;
    QString m_server;
    QString m_user;
    QString m_password;
    QString m_workDir;
    QString m_fbRoot;
    mutable std::optional<int> m_majorVersion;
};
