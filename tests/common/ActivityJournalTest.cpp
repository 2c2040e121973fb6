/*
 * Drives ActivityJournal against real files in a temporary folder and judges it by what is on disk
 * afterwards: the lines, the permissions, the rotated neighbours and the number of open
 * descriptors. The fixture hands out a path whose folders do not exist yet, so a first append has
 * to make them. Failures are provoked with a file in place of a folder, a folder in place of the
 * file and /dev/full, and are read from captured standard error. TZ and XDG_STATE_HOME are
 * process-wide state, which two of the tests change while they run.
 */
#include "common/ActivityJournal.h"

#include "support/CapturedOutput.h"
#include "support/FileContent.h"
#include "support/JournalLines.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// The process's time zone for the life of the object.
class ScopedZone {
public:
    // qgetenv gives an empty array for an unset variable and for an empty one alike, so m_had
    // keeps the two apart for the destructor.
    explicit ScopedZone(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; localtime_r is not bound to do so by itself.
        tzset();
    }
    ~ScopedZone()
    {
        // An unset TZ means the system's zone but an empty one means UTC with glibc, so putting
        // back an unset TZ as empty would shift local time for the tests that follow.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

class ActivityJournalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Has to stand before path, whose initialiser uses it: members are initialised in the order of
    // declaration.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("state/deeper/dbbackup/activity.log"));
};

TEST_F(ActivityJournalTest, EachLineCarriesTheLocalTimeWithItsOffsetAndBecomesOneLineOfUtf8)
{
    // POSIX counts hours west of Greenwich as positive, so the signs turn round: MSK-3 is +03:00
    // and VET4 is -04:00. The half-hour zones check the minutes, NST3:30 behind a minus sign.
    const struct {
        const char* zone; // POSIX zones: no database needed, no daylight saving
        const char* offset;
    } zones[] = {{"UTC0", "+00:00"}, {"MSK-3", "+03:00"}, {"IST-5:30", "+05:30"},
        {"VET4", "-04:00"}, {"NST3:30", "-03:30"}};
    const QRegularExpression shape(QStringLiteral(
        "^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d)) \\[%1\\] (.*)$")
                                       .arg(::getpid()));
    // One journal serves all the zones, so the offset has to be worked out anew for each line and
    // not kept from the first.
    ActivityJournal journal(path);
    QStringList offsets;
    for (const auto& zone : zones) {
        const ScopedZone scoped(zone.zone);
        journal.append(QStringLiteral("В зоне %1").arg(QLatin1String(zone.zone)));
        offsets << QLatin1String(zone.offset);
    }
    journal.append(QStringLiteral("Сохранить в /t.gdb\r\n\r из бекапа /s.gbk\r\n"));
    journal.append(QString());

    const QStringList lines = QString::fromUtf8(contentOf(path)).split(u'\n');
    // Five zone lines, the two appended after them and the empty piece that split leaves behind
    // the last LF make eight.
    ASSERT_EQ(lines.size(), std::size(zones) + 3) << contentOf(path).toStdString();
    EXPECT_EQ(lines.last(), QString()) << "every line ends with LF";
    for (qsizetype i = 0; i < lines.size() - 1; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QRegularExpressionMatch match = shape.match(lines[i]);
        ASSERT_TRUE(match.hasMatch());
        const QDateTime written = QDateTime::fromString(match.captured(1), Qt::ISODate);
        // The parsed stamp carries its offset, so it compares with UTC whatever the zone. A right
        // clock time with a wrong offset would be out by far more than the 60 seconds left for a
        // slow run.
        EXPECT_LE(qAbs(written.secsTo(QDateTime::currentDateTimeUtc())), 60);
        if (i < offsets.size()) {
            EXPECT_EQ(match.captured(2), offsets[i]);
            EXPECT_EQ(
                match.captured(3), QStringLiteral("В зоне %1").arg(QLatin1String(zones[i].zone)));
        }
    }
    // A line break turns into one blank, and CR LF counts as one break: CR LF, the lone CR and the
    // blank already there give the three before «из», and the closing CR LF gives the single one
    // at the end.
    EXPECT_TRUE(
        lines[offsets.size()].endsWith(QStringLiteral(" Сохранить в /t.gdb   из бекапа /s.gbk ")));
    EXPECT_TRUE(lines[offsets.size() + 1].endsWith(u' '));
}

// After the stamp each line names its run, the process and what the run works on, so that the
// lines of runs at once tell apart; a journal not yet told names the process alone.
TEST_F(ActivityJournalTest, EachLineNamesTheProcessAndWhatItsRunWorksOn)
{
    ActivityJournal journal(path);
    journal.append(QStringLiteral("before"));
    journal.nameRun(
        ActivityJournal::runOn(QStringLiteral("db-host/3050"), QStringLiteral("/data/sales.fdb")));
    journal.append(QStringLiteral("Backup begins"));
    // A second name takes the place of the first. Its CR LF becomes one blank, since a break
    // inside the brackets would split the line.
    journal.nameRun(QStringLiteral("/home/u/sales\r\n.ini"));
    journal.append(QString());

    const QString pid = QString::number(::getpid());
    EXPECT_EQ(unstampedJournalLines(path),
        (QStringList{QStringLiteral("[%1] before").arg(pid),
            QStringLiteral("[%1 db-host/3050:/data/sales.fdb] Backup begins").arg(pid),
            QStringLiteral("[%1 /home/u/sales .ini] ").arg(pid)}));
}

// A window stays open for months and writes a line for each step of each run: a descriptor
// left open by a line, a rotation or a failure would in time leave it unable to open anything.
TEST_F(ActivityJournalTest, WritingLeavesNoDescriptorOpen)
{
    ASSERT_TRUE(writeContent(dir.filePath(QStringLiteral("a file")), "not a folder"));
    // The entries are links, and QDir::System is needed to list those that lead to pipes or
    // sockets. The descriptor opened for the listing itself can turn up in both counts, so it does
    // not upset the comparison.
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    // 2.5 MiB in all: the file is rotated on the way.
    const QString line(1023, u'x');
    const struct {
        const char* name;
        QString path;
    } places[] = {
        {"written and rotated", path},
        {"the folder cannot be made", dir.filePath(QStringLiteral("a file/dbbackup/activity.log"))},
        {"the disk is full", QStringLiteral("/dev/full")},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        CapturedOutput output;
        ActivityJournal journal(place.path);
        const qsizetype before = openDescriptors();
        for (int i = 0; i < 2500; ++i)
            journal.append(line);
        EXPECT_EQ(openDescriptors(), before);
    }
    // 2500 lines of 1024 bytes plus a stamp pass the rotation size twice, so a .2 proves that the
    // first place really went through rotations.
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".2")));
}

TEST_F(ActivityJournalTest, MakesItsFoldersForTheOwnerAloneAndTheFileReadableByTheOwnerAlone)
{
    ActivityJournal(path).append(QStringLiteral("first"));
    // QFileInfo reports the rights of the owner and, separately, those of the current user, who is
    // the owner here, so mode 0700 shows as both sets. Comparing for equality makes any right for
    // group or others a failure.
    const QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    for (const char* made : {"state", "state/deeper", "state/deeper/dbbackup"})
        EXPECT_EQ(QFileInfo(dir.filePath(QLatin1String(made))).permissions(), folder) << made;
    EXPECT_EQ(QFileInfo(path).permissions(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(ActivityJournalTest, AFilePastOneMebibyteMovesUpAndTheOldestIsDropped)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    for (int number = 1; number <= ActivityJournal::kKeptFiles; ++number)
        ASSERT_TRUE(writeContent(
            path + u'.' + QString::number(number), "rotated " + QByteArray::number(number)));
    const QByteArray line(100, 'x');
    // A line that stays below the size moves nothing; the one that passes it rotates the file.
    const QByteArray almost(ActivityJournal::kRotationSize - 300, 'o');
    ASSERT_TRUE(writeContent(path, almost));
    ActivityJournal journal(path);
    journal.append(QString::fromLatin1(line));
    ASSERT_EQ(contentOf(path + QStringLiteral(".1")), "rotated 1");
    // A stamped line takes 131 to 137 bytes with a process number of one to seven digits: 100 of
    // text, the LF, 25 of time, and the bracket with its blanks. Two of them fit into the 300
    // bytes left free; the third goes past.
    journal.append(QString::fromLatin1(line));
    journal.append(QString::fromLatin1(line));

    // The append that passes the size also moves the file away, so no current file exists until
    // the next append, and .1 includes the line that went past.
    EXPECT_FALSE(QFileInfo::exists(path));
    const QByteArray rotated = contentOf(path + QStringLiteral(".1"));
    EXPECT_GT(rotated.size(), ActivityJournal::kRotationSize);
    EXPECT_TRUE(rotated.startsWith(almost));
    EXPECT_EQ(rotated.count(line + '\n'), 3);
    // The old files have moved up by one: .2 now holds "rotated 1", and the text that was in the
    // last place is gone.
    for (int number = 2; number <= ActivityJournal::kKeptFiles; ++number)
        EXPECT_EQ(contentOf(path + u'.' + QString::number(number)),
            "rotated " + QByteArray::number(number - 1));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".6")));

    journal.append(QStringLiteral("after"));
    EXPECT_TRUE(contentOf(path).endsWith(" after\n"));
    EXPECT_EQ(contentOf(path).count('\n'), 1);
}

TEST_F(ActivityJournalTest, APlaceThatCannotBeWrittenIsToldOnceOnStandardErrorAndNothingElseHappens)
{
    ASSERT_TRUE(writeContent(dir.filePath(QStringLiteral("a file")), "not a folder"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder/activity.log"))));
    // The places fail at different steps: making the folder, opening the file, and writing, since
    // /dev/full can be opened but answers a write with ENOSPC.
    const struct {
        const char* name;
        QString path;
        QString reason; // in the words of this process's locale
    } places[] = {
        {"the folder cannot be made", dir.filePath(QStringLiteral("a file/dbbackup/activity.log")),
            QStringLiteral("cannot be made")},
        {"the file is a folder", dir.filePath(QStringLiteral("folder/activity.log")),
            QString::fromLocal8Bit(std::strerror(EISDIR))},
        {"the disk is full", QStringLiteral("/dev/full"),
            QString::fromLocal8Bit(std::strerror(ENOSPC))},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        // A new journal for each place, so each has to tell its own failure, with one message for
        // its three appends.
        ActivityJournal journal(place.path);
        CapturedOutput output;
        for (int i = 0; i < 3; ++i)
            journal.append(QStringLiteral("line %1").arg(i));
        const QByteArray told = output.finish();
        EXPECT_EQ(told.count('\n'), 1) << "[" << told.toStdString() << "]";
        EXPECT_TRUE(
            told.startsWith("dbbackup: cannot write the journal " + place.path.toUtf8() + ": "))
            << told.toStdString();
        EXPECT_TRUE(QString::fromUtf8(told).contains(place.reason)) << told.toStdString();
    }
    EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("a file"))), "not a folder");
}

TEST(ActivityJournalPlaceTest, FollowsAnAbsoluteXdgStateHomeElseTheHomeFolder)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // An empty value counts as unset and a relative one is passed over, as the XDG base directory
    // rules ask.
    const struct {
        const char* value;
        QString expected;
    } cases[] = {
        {"/var/lib/someone", QStringLiteral("/var/lib/someone/dbbackup/activity.log")},
        {"", QDir::homePath() + QStringLiteral("/.local/state/dbbackup/activity.log")},
        {"relative/state",
            QDir::homePath() + QStringLiteral("/.local/state/dbbackup/activity.log")},
    };
    for (const auto& c : cases) {
        qputenv("XDG_STATE_HOME", c.value);
        EXPECT_EQ(ActivityJournal::defaultPath(), c.expected) << c.value;
    }
    // The table can make the variable empty but cannot take it away, so the unset case stands
    // apart.
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(ActivityJournal::defaultPath(),
        QDir::homePath() + QStringLiteral("/.local/state/dbbackup/activity.log"));
    qputenv("XDG_STATE_HOME", saved);
}

} // namespace
