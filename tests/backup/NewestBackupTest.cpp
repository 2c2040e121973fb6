/*
 * Checks the two halves of finding a database's newest backup, joined by the RecordedBackupName
 * values they exchange. The first test hands newestBackup made-up names and expects the last used
 * one, with those still being written listed apart. The second reserves names in a record kept in
 * a temporary folder and reads them back through namesUsedIn under several spellings of the backup
 * folder.
 */
#include "backup/NewestBackup.h"

#include "support/QtPrinters.h"

#include "common/DateTimeText.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QDateTime kNight = regional::wallClock(QDate(2026, 12, 29), QTime(22, 0));

// The moment of use is given apart from the time in the file name, so a case can make the two
// disagree.
RecordedBackupName name(const char* file, int minutesAfterTheNight, bool beingWritten = false)
{
    return {QString::fromLatin1(file), kNight.addSecs(60 * minutesAfterTheNight), beingWritten, {}};
}

struct NewestCase {
    const char* name;
    QVector<RecordedBackupName> names;
    std::optional<QString> newest;
    // Last used first; the comparison checks this order as well.
    QStringList beingWritten;
};

TEST(NewestBackupTest, TakesTheLastUsedNameThatNoRunWritesNow)
{
    // In the second case the name dated 28 December was used 25 hours after the night and beats
    // the one dated 30 December, used at minute 0. In the third all moments are equal and the
    // suffix counts as a number: 10 comes after 9, where a comparison as text would put 9 last.
    const NewestCase cases[] = {
        {"none", {}, std::nullopt, {}},
        {"the last used, whatever the names say",
            {name("/c/back_up30-12-2026_1-0.gbk", 0),
                name("/c/back_up28-12-2026_23-0.gbk", 60 * 25),
                name("/c/back_up29-12-2026_22-0.gbk", 30)},
            QStringLiteral("/c/back_up28-12-2026_23-0.gbk"), {}},
        {"one minute's names used at one moment: the suffix is the later",
            {name("/c/back_up29-12-2026_22-0.gbk", 0), name("/c/back_up29-12-2026_22-0_2.gbk", 0),
                name("/c/back_up29-12-2026_22-0_10.gbk", 0),
                name("/c/back_up29-12-2026_22-0_9.gbk", 0)},
            QStringLiteral("/c/back_up29-12-2026_22-0_10.gbk"), {}},
        {"passing over what a run writes now",
            {name("/c/a.gbk", 0), name("/c/b.gbk", 5), name("/c/c.gbk", 10, true),
                name("/c/d.gbk", 20, true)},
            QStringLiteral("/c/b.gbk"), {QStringLiteral("/c/d.gbk"), QStringLiteral("/c/c.gbk")}},
        {"only a name a run writes now", {name("/c/a.gbk", 0, true)}, std::nullopt,
            {QStringLiteral("/c/a.gbk")}},
    };
    for (const NewestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NewestBackup chosen = newestBackup(c.names);
        EXPECT_EQ(
            chosen.newest ? std::optional<QString>(chosen.newest->file) : std::nullopt, c.newest);
        QStringList beingWritten;
        for (const RecordedBackupName& written : chosen.beingWritten)
            beingWritten.append(written.file);
        EXPECT_EQ(beingWritten, c.beingWritten);
    }
}

// What runs reserve is what a drill finds: the database's own names in the folder, spelled as
// the runs spelled them, the one a run holds marked as being written.
TEST(NewestBackupTest, TheRecordNamesTheDatabasesOwnFilesOfTheFolderAsSpelled)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const BackupNameRecord record(state.path());
    const QString folder = QStringLiteral("/srv/Copies/");
    const QString server = QStringLiteral("db-host/3050");
    const QString database = QStringLiteral("/data/SALES.FDB");
    record.reserve(folder + QStringLiteral("back_up29-12-2026_22-0.gbk"), server, database);
    // Another database's backup takes the designed name of the next minute; this one's the suffix.
    record.reserve(folder + QStringLiteral("back_up29-12-2026_22-1.gbk"), server,
        QStringLiteral("/data/OTHER.FDB"));
    // The reservation has to stay alive until the lookups are done, as holding it marks the name
    // as being written. The results of the other reserve calls are dropped at once, so the first
    // name is found unmarked.
    const BackupNameReservation running =
        record.reserve(folder + QStringLiteral("back_up29-12-2026_22-1.gbk"), server, database);
    ASSERT_EQ(running.fileName(), folder + QStringLiteral("back_up29-12-2026_22-1_2.gbk"));
    // Neither of these two may be found: one lies in a subfolder, the other belongs to the same
    // database path on another server.
    record.reserve(QStringLiteral("/srv/Copies/old/back_up1-1-2026_1-0.gbk"), server, database);
    record.reserve(QStringLiteral("/srv/Copies/back_up1-1-2026_2-0.gbk"),
        QStringLiteral("other-host"), database);

    // The folder is expected to match despite other letter case, a missing end slash, a doubled
    // slash or a dot, while the files come back as they were reserved.
    for (const QString& spelling :
        {folder, QStringLiteral("/srv/copies"), QStringLiteral("/srv//Copies/./")}) {
        SCOPED_TRACE(spelling.toStdString());
        QStringList found;
        for (const RecordedBackupName& used : record.namesUsedIn(spelling, server, database))
            found.append(
                used.file + (used.beingWritten ? QStringLiteral(" being written") : QString()));
        // Sorted because the order in which the record lists the names is not under test.
        found.sort();
        EXPECT_EQ(found,
            (QStringList{folder + QStringLiteral("back_up29-12-2026_22-0.gbk"),
                folder + QStringLiteral("back_up29-12-2026_22-1_2.gbk being written")}));
    }
    EXPECT_TRUE(record.namesUsedIn(QStringLiteral("/srv/other/"), server, database).isEmpty());
}

} // namespace
