#pragma once

#include "gbk/BackupFileCheck.h"

#include <QString>
#include <QVector>

#include <optional>

// One look at the restored scratch database, after its validation and before its drop. A
// restore can end as a good one does and its database still pass the validation while the server
// keeps it offline, or without an index or a table of the backup: only the database shows it.
class ScratchCheck {
public:
    // One line of the verify; a failed one fails it, with the server's own text when it gave one.
    struct Finding {
        QString text;
        bool failed = false;
        QString serverText;
    };

    virtual ~ScratchCheck() = default;

    // `structure` is the structure check's verdict on the backup file, with what its records
    // name; nothing when this machine could not read the file.
    virtual QVector<Finding> check(
        const QString& scratch, const std::optional<BackupFileVerdict>& structure) = 0;
};
