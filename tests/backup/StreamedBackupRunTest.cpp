// A backup streamed to this machine, against a scripted service: only a stream that holds a whole
// backup gets the backup's name. Whatever else the server sends leaves no file in the folder and
// gives the name back, so that the next run of the minute may have it.
#include "RecordingBackupView.h"

#include "support/BackupFixtures.h"
#include "support/ScriptedClock.h"
#include "support/ScriptedService.h"

#include "backup/BackupRun.h"
#include "common/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const regional::Formats kRussian{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

// The bytes in replies of a few kilobytes, as the server sends a stream.
std::vector<std::string> inChunks(const std::string& bytes)
{
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < bytes.size(); at += 4096)
        chunks.push_back(bytes.substr(at, 4096));
    return chunks;
}

struct StreamCase {
    const char* name;
    std::function<std::string(const std::string& whole)> stream;
    bool saved;
    const char* reason; // part of the failure's text when not saved
};

void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

const StreamCase kStreams[] = {
    {"Whole", [](const std::string& whole) { return whole; }, true, ""},
    // Firebird pads its last write to a block; a copy short of that padding is still whole.
    {"WithoutItsPadding",
        [](const std::string& whole) { return whole.substr(0, whole.find_last_not_of('\0') + 1); },
        true, ""},
    {"CutInTheMiddle", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); },
        false, "the file ends after"},
    {"Damaged",
        [](const std::string& whole) {
            std::string damaged = whole;
            damaged[0] = 'X';
            return damaged;
        },
        false, "does not begin with a backup header"},
};

class StreamedBackupRunTest : public ::testing::TestWithParam<StreamCase> {
protected:
    QStringList journal;
    ScriptedService service{
        [this](const std::string& call) { journal << QString::fromStdString(call); }};
    RecordingBackupView view{journal};
    ScriptedClock clock{regional::wallClock(QDate(2011, 10, 27), QTime(18, 28))};
    QTemporaryDir names;
    QTemporaryDir here;
    BackupFields fields;
};

TEST_P(StreamedBackupRunTest, OnlyAWholeBackupGetsTheName)
{
    ASSERT_TRUE(names.isValid());
    ASSERT_TRUE(here.isValid());
    const std::string stream = GetParam().stream(fixture("rich-plain.gbk").toStdString());
    service.backupChunks = inChunks(stream);
    BackupRun backup{BackupRun::StreamedHere{}, service, view, clock, [] { return kRussian; },
        BackupNameRecord(names.path())};
    const QString file = here.filePath(QStringLiteral("back_up27-10-2011_18-28.gbk"));

    if (GetParam().saved) {
        EXPECT_TRUE(backup.run(fields.connection, here.path() + u'/'));
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().toStdString(), stream);
    } else {
        try {
            backup.run(fields.connection, here.path() + u'/');
            ADD_FAILURE() << "a stream that is no whole backup was saved";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failureText(failure).contains(QString::fromLatin1(GetParam().reason)))
                << failureText(failure).toStdString();
            EXPECT_TRUE(failureText(failure).contains(file)) << failureText(failure).toStdString();
        }
        // The name was given back: a second run of the minute, whole this time, has it.
        service.backupChunks = inChunks(fixture("rich-plain.gbk").toStdString());
        EXPECT_EQ(
            QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        BackupRun again{BackupRun::StreamedHere{}, service, view, clock, [] { return kRussian; },
            BackupNameRecord(names.path())};
        EXPECT_TRUE(again.run(fields.connection, here.path() + u'/'));
        EXPECT_EQ(again.backupFile(), file);
    }
    EXPECT_EQ(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QFileInfo(file).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamedBackupRunTest, ::testing::ValuesIn(kStreams),
    [](const ::testing::TestParamInfo<StreamCase>& row) { return std::string(row.param.name); });

} // namespace
