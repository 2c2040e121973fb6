#pragma once

#include <QString>

// A file that keeps every line of activity beyond the life of the window: one line per call,
// UTF-8, prefixed with the local date and time in ISO 8601 with its offset from UTC, so that it
// reads the same under every regional setting. Each line is written to the file as it comes.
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

    explicit ActivityJournal(const QString& path);

    // Line breaks inside the line become blanks. Never throws and never stops the caller: the
    // first failure to write is told once on standard error, later ones not at all.
    void append(const QString& line) noexcept;

    const QString& path() const { return m_path; }

private:
    bool write(const QByteArray& bytes, QString& reason) const;
    bool rotate() const;

    QString m_path;
    bool m_failureTold = false;
};
