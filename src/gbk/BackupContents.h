#pragma once

#include <string>
#include <vector>

// The tables, views and indexes a backup file holds, as its records name them: what a restore
// of it must bring back. Names are the bytes the backup holds (UTF-8 in the backups of Firebird
// 3 and later, whose metadata is UNICODE_FSS), without the blanks that pad them in the database.
struct BackupRelation {
    std::string name;
    bool view = false; // the relation record carries a view's BLR
};

struct BackupIndex {
    std::string name;
    std::string table;
    // RDB$INDEX_INACTIVE was 0 (or NULL) when the backup was made. An index backed up inactive
    // is restored inactive; one backed up active must come back active.
    bool active = true;
};

struct BackupContents {
    // In the order of the backup: the user's tables and views (system flag other than 1).
    std::vector<BackupRelation> relations;
    // The indexes of those tables, views and external tables having none.
    std::vector<BackupIndex> indexes;
};
