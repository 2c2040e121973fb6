#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Puts `content` at `path` in one step: written to a temporary file in the same folder (whose
// name does not end like the file's own, so that a reader going by the ending never takes it),
// flushed to the disk, given `permissions`, then renamed over whatever stood there. A reader
// sees the old file or the new one, never part of one. Throws Failure naming the
// file and the system's reason; the old file is untouched then.
void replaceWholeFile(
    const QString& path, const QByteArray& content, QFileDevice::Permissions permissions);
