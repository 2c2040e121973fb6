/*
 * Checks the name that scratchDatabaseName() makes from a backup file's path, a time, a number and
 * a test for names in use. All four are fixed by the cases, so each result can be written out in
 * full.
 */
#include "verify/ScratchName.h"

#include "support/QtPrinters.h"

#include "common/DateTimeText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct NameCase {
    const char* name;
    QString backupFile;
    // Whole paths, since the lookup below gets the complete candidate name.
    std::set<QString> taken;
    QString expected;
};

TEST(ScratchNameTest, LiesBesideTheFileAndNamesNoFileInUse)
{
    // Appears in the expected names as 20261230-100203, each part padded to two digits.
    const QDateTime now = regional::wallClock(QDate(2026, 12, 30), QTime(10, 2, 3));
    // The first candidate carries no counter; if it is taken, -2 is tried, then -3.
    const NameCase cases[] = {
        {"backup file", QStringLiteral("/b/back_up30-12-2026_9-5.gbk"), {},
            QStringLiteral("/b/back_up30-12-2026_9-5.verify-20261230-100203-4242.fdb")},
        {"taken names are passed over", QStringLiteral("/b/x.gbk"),
            {QStringLiteral("/b/x.verify-20261230-100203-4242.fdb"),
                QStringLiteral("/b/x.verify-20261230-100203-4242-2.fdb")},
            QStringLiteral("/b/x.verify-20261230-100203-4242-3.fdb")},
        {"no extension", QStringLiteral("/b.d/x"), {},
            QStringLiteral("/b.d/x.verify-20261230-100203-4242.fdb")},
        {"a name that begins with a dot keeps it", QStringLiteral("/b/.gbk"), {},
            QStringLiteral("/b/.gbk.verify-20261230-100203-4242.fdb")},
        {"windows server", QStringLiteral("d:\\backup\\back_up1.GBK"), {},
            QStringLiteral("d:\\backup\\back_up1.verify-20261230-100203-4242.fdb")},
        // The dot is the folder's: the name stays whole, and in that folder.
        {"windows server, no extension, a dot in the folder", QStringLiteral("d:\\copies.old\\x"),
            {}, QStringLiteral("d:\\copies.old\\x.verify-20261230-100203-4242.fdb")},
    };
    for (const NameCase& c : cases) {
        // Stands in for a look at the disk, so no file has to exist and Windows paths can be
        // tested on any platform.
        EXPECT_EQ(scratchDatabaseName(c.backupFile, now, 4242,
                      [&](const QString& name) { return c.taken.count(name) > 0; }),
            c.expected)
            << c.name;
    }
}

} // namespace
