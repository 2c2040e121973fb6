/*
 * Sorts recorded names newest first and returns the first finished one, along with the names still
 * being written that came before it.
 */
#include "backup/NewestBackup.h"

#include <algorithm>

NewestBackup newestBackup(QVector<RecordedBackupName> names)
{
    std::sort(
        names.begin(), names.end(), [](const RecordedBackupName& a, const RecordedBackupName& b) {
            if (a.lastUse != b.lastUse)
                return a.lastUse > b.lastUse;
            // Length goes before text, so at equal times "x10" precedes "x9".
            if (a.file.size() != b.file.size())
                return a.file.size() > b.file.size();
            return a.file > b.file;
        });
    NewestBackup result;
    for (const RecordedBackupName& name : names) {
        if (!name.beingWritten) {
            result.newest = name;
            break;
        }
        result.beingWritten.append(name);
    }
    return result;
}
