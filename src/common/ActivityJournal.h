#pragma once

#include <QString>
#include <QStringList>

// A file that keeps every line of activity beyond the life of the window: one line per call,
// UTF-8, prefixed with the local date and time in ISO 8601 with its offset from UTC, so that it
// reads the same under every regional setting, and then with the run that wrote it, so that the
// lines of runs at once tell apart: "[<pid> <run's name>] ". Each line is written to the file as
// it comes, in one write, so the lines of runs at once never mix within a line.
// The folder is made 0700 and the file 0600; past 1 MiB the file becomes <name>.1 and the older
// ones move up to <name>.5, the oldest being dropped.
class ActivityJournal {
public:
    // $XDG_STATE_HOME/dbbackup/activity.log, or ~/.local/state/dbbackup/activity.log when
    // XDG_STATE_HOME is unset or not absolute.
    static QString defaultPath();

    // The size past which the file is rotated, and how many rotated files are kept.
    static constexpr qint64 kRotationSize = 1024 * 1024;
    static constexpr int kKeptFiles = 5;
    // How many of its last lines a journal keeps in memory for a message about the run.
    static constexpr int kRecentLines = 20;

    // A run's name for the database or file it works on: "server:path".
    static QString runOn(const QString& server, const QString& path);

    explicit ActivityJournal(const QString& path);

    // What the lines that follow name after the process id: the database or file the run works
    // on, or its settings file. Line breaks become blanks.
    void nameRun(const QString& name);

    // Line breaks inside the line become blanks. Never throws and never stops the caller: the
    // first failure to write is told once on standard error, later ones not at all.
    void append(const QString& line) noexcept;

    const QString& path() const { return m_path; }
    // The last lines given to append() (at most kRecentLines, oldest first), written or not,
    // without stamp and run.
    const QStringList& recentLines() const { return m_recentLines; }

private:
    QString runTag() const;
    bool write(const QByteArray& bytes, QString& reason) const;
    bool rotate() const;

    QString m_path;
    QString m_runName;
    bool m_failureTold = false;
    QStringList m_recentLines;
};
