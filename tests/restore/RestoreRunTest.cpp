/*
 * Runs the restore against a scripted view and a scripted service that write into one journal, so
 * a test can compare the order of steps across both. The fixture prepares a whole backup, a free
 * target path and an existing database, and its start callback creates the target as a server
 * would. The tests follow a run from the path checks through the warning, the request and the
 * reading of the output, and then its endings: cancelled, refused, failed while reading, or
 * finished without a database. Several repeat a run on the same objects to show that nothing is
 * left over from the one before.
 */
#include "restore/RestoreRun.h"

#include "ScriptedRestoreView.h"

#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"
#include "support/QtPrinters.h"
#include "support/ScriptedService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace std::string_literals;

namespace {

// The view records a box as its kind, a colon and its text, so these are complete journal entries.
const QString kWarningBox = QStringLiteral("warning: ") + kRestoreWarning;
const QString kStartFailedBox = QStringLiteral("message: ") + kRestoreStartFailed;
const QString kNoDatabaseBox = QStringLiteral("message: ") + kNoRestoredDatabase;

// Options 0x2000 (isc_spb_res_create alone) and page size 4096; no verbose byte, no page buffers.
const std::string kRequestHead = "\x02"
                                 "\x6c\x00\x20\x00\x00"
                                 "\x0a\x00\x10\x00\x00"s;

// Builds one request item: the code, the length in two bytes with the low one first, then the
// path. The length counts UTF-8 bytes, not characters, so a path of 300 bytes (0x012c) gets 0x2c
// 0x01. Two bytes hold at most 65535.
std::string pathItem(char code, const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    std::string item{
        code, static_cast<char>(bytes.size() & 0xff), static_cast<char>(bytes.size() >> 8)};
    return item + bytes.toStdString();
}

QString summaryBox(const QString& source, const QString& target)
{
    return QStringLiteral("message: ") + restoreSummary(source, target);
}

class RestoreRunTest : public ::testing::Test {
protected:
    // The target is left absent on purpose: a file there would stop the run at its checks.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("backup.gbk"));
        target = dir.filePath(QStringLiteral("new.gdb"));
        existing = dir.filePath(QStringLiteral("existing.gdb"));
        writeFile(source, BackupBytes::smallestWhole());
        writeFile(existing, existingBytes);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.gbk")));
        fields.source = source;
        fields.target = target;
        // As the server would: the database named in the request appears.
        service.onStart = [this](const std::string&) { writeFile(target, "database"); };
    }

    // Returns void because the ASSERT macros need that. A failed one leaves this helper but not
    // the test that called it.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A run as if it were the first: the journal empty, and no database left at the target by
    // an earlier run (the scripted server makes one at the start).
    void runAnew()
    {
        journal.clear();
        QFile::remove(target);
        RestoreRun(service, view).run(fields);
    }

    // An unreadable or missing file gives empty bytes, which differ from the non-empty
    // existingBytes, so a comparison fails then too.
    QByteArray existingContent() const
    {
        QFile file(existing);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QByteArray existingBytes = QByteArrayLiteral("a database that must stay as it is");
    QTemporaryDir dir;
    QString source;
    QString target;
    QString existing;
    // Declared before the view and the service because the view is built on it and the service's
    // callback appends to it; members are built in this order and destroyed in reverse.
    QStringList journal;
    ScriptedRestoreView view{journal};
    RestoreInput fields = scriptedRestoreFields();
    ScriptedService service{
        [this](const std::string& call) { journal << QString::fromStdString(call); }};
};

// Stands for a path by its role, since the real paths exist only once the test has its temporary
// folder. The test's pathText turns a role into the field's text.
enum class Path {
    Empty,
    Blank,
    Missing,
    Folder,
    ExistingFile,
    ExistingWithLeadingBlank,
    ExistingWithTrailingBlank,
    ExistingUpAndBack,
    BackupWithTrailingBlankOnDisk,
    CutBackup,
    DamagedBackup,
    Backup,
    NewFile
};

struct CheckCase {
    const char* name;
    Path source;
    Path target;
    QString message;
};

// The fields' paths are tested as the server gets them: trimmed, and completed against the
// current folder, which the table sets to a folder inside the test's own.
TEST_F(RestoreRunTest, EachCheckShowsOnlyItsMessageAndTouchesNothing)
{
    const QString inside = dir.filePath(QStringLiteral("inside"));
    ASSERT_TRUE(QDir().mkdir(inside));
    // The current folder belongs to the whole process, so it is kept here and put back after the
    // loop for the tests that follow.
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(inside));
    // The blank is part of the name on disk. The field is trimmed to "blank.gbk", which does not
    // exist, so the run must report a missing source.
    const QString blankNamed = dir.filePath(QStringLiteral("blank.gbk "));
    writeFile(blankNamed, BackupBytes::smallestWhole());
    const QByteArray whole = BackupBytes::smallestWhole();
    const QString cut = dir.filePath(QStringLiteral("cut.gbk"));
    // Without its end record, the last byte of the records.
    writeFile(cut, whole.left(whole.lastIndexOf('\x0a')));
    const QString damaged = dir.filePath(QStringLiteral("damaged.gbk"));
    // The length stays the same and just the first byte is wrong, so this case fails on content
    // and not on a short file.
    writeFile(damaged, QByteArray("x") + whole.mid(1));

    const QString noSource = kNoRestoreSource;
    const QString noTarget = kNoRestoreTarget;
    const QString missingSource = kMissingRestoreSource;
    const QString existingTarget = kExistingRestoreTarget;
    const QString brokenBackup = kBrokenRestoreSource;
    // Rows with two faults fix the order of the checks: empty source, empty target, missing
    // source, existing target, broken backup. With a cut backup and an existing target, for
    // example, the message is about the target. Reordering the checks in the run breaks these
    // rows.
    const CheckCase cases[] = {
        {"both empty", Path::Empty, Path::Empty, noSource},
        {"source empty", Path::Empty, Path::NewFile, noSource},
        {"target empty", Path::Backup, Path::Empty, noTarget},
        {"target empty, source missing", Path::Missing, Path::Empty, noTarget},
        {"source one blank", Path::Blank, Path::NewFile, missingSource},
        {"source missing", Path::Missing, Path::NewFile, missingSource},
        {"source a folder", Path::Folder, Path::NewFile, missingSource},
        {"source missing, target existing", Path::Missing, Path::ExistingFile, missingSource},
        {"source a file only with its trailing blank", Path::BackupWithTrailingBlankOnDisk,
            Path::NewFile, missingSource},
        {"target existing", Path::Backup, Path::ExistingFile, existingTarget},
        {"target existing, a blank before it", Path::Backup, Path::ExistingWithLeadingBlank,
            existingTarget},
        {"target existing, a blank after it", Path::Backup, Path::ExistingWithTrailingBlank,
            existingTarget},
        {"target existing, named through ../", Path::Backup, Path::ExistingUpAndBack,
            existingTarget},
        {"target existing, backup cut", Path::CutBackup, Path::ExistingFile, existingTarget},
        {"backup cut short", Path::CutBackup, Path::NewFile, brokenBackup},
        {"backup damaged", Path::DamagedBackup, Path::NewFile, brokenBackup},
    };
    const auto pathText = [&](Path path) {
        switch (path) {
        case Path::Empty:
            return QString();
        case Path::Blank:
            return QStringLiteral(" ");
        case Path::Missing:
            return dir.filePath(QStringLiteral("missing.gbk"));
        case Path::Folder:
            return dir.filePath(QStringLiteral("folder.gbk"));
        case Path::ExistingFile:
            return existing;
        case Path::ExistingWithLeadingBlank:
            return QStringLiteral(" ") + existing;
        case Path::ExistingWithTrailingBlank:
            return existing + QStringLiteral(" ");
        case Path::ExistingUpAndBack:
            return QStringLiteral("../") + QFileInfo(existing).fileName();
        case Path::BackupWithTrailingBlankOnDisk:
            return blankNamed;
        case Path::CutBackup:
            return cut;
        case Path::DamagedBackup:
            return damaged;
        case Path::Backup:
            return source;
        case Path::NewFile:
            return target;
        }
        // Reached only by a value outside the enumeration. The switch has no default label, so a
        // compiler can warn about an enumerator without a case.
        return QString();
    };
    for (const CheckCase& check : cases) {
        SCOPED_TRACE(check.name);
        fields.source = pathText(check.source);
        fields.target = pathText(check.target);

        runAnew();

        // The whole journal is compared, so a warning, a busy cursor or any recorded service call
        // beside the message fails the case.
        EXPECT_EQ(journal, QStringList{QStringLiteral("message: ") + check.message});
        EXPECT_EQ(existingContent(), existingBytes);
        // The start callback would have created this file, so its absence also shows that no start
        // took place.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    ASSERT_TRUE(QDir::setCurrent(previousFolder));
}

// Only a file the check finds whole, or one it cannot read, goes on to the warning and the server.
TEST_F(RestoreRunTest, ABackupTheCheckCannotJudgeGoesToTheServerAsBefore)
{
    const QString zipped = dir.filePath(QStringLiteral("zipped.gbk"));
    // att_backup_zip 1, then what would be the zlib stream.
    writeFile(zipped,
        BackupBytes(11, true, false, std::string("\x0a\x04\x01\x00\x00\x00", 6)).bytesSoFar()
            + QByteArray(700, '\x9c'));
    // Complete in its records, but of format 12, which the check does not read; it must not be
    // reported as broken.
    const QString newer = dir.filePath(QStringLiteral("newer.gbk"));
    writeFile(newer, BackupBytes::smallestWhole(12));

    for (const QString& backup : {zipped, newer}) {
        SCOPED_TRACE(backup.toStdString());
        fields.source = backup;

        runAnew();

        EXPECT_EQ(view.boxes(), (QStringList{kWarningBox, summaryBox(backup, target)}));
        EXPECT_TRUE(journal.contains(QStringLiteral("start")));
    }
}

TEST_F(RestoreRunTest, ARunThatEndsWellButLeavesNoDatabaseSaysSo)
{
    // The start still succeeds and the output ends normally, but no file appears at the target.
    service.onStart = nullptr;

    RestoreRun(service, view).run(fields);

    ASSERT_GE(journal.size(), 3);
    // The message comes after the end banner and while the busy cursor is still on. The size check
    // above keeps the start of this slice from being negative.
    EXPECT_EQ(journal.mid(journal.size() - 3),
        (QStringList{
            QStringLiteral("log: ") + kRestoreEnds, kNoDatabaseBox, QStringLiteral("busy off")}));
    // The empty string is the zero-length line that ends the output; a run without a marker logs
    // it like any other line.
    EXPECT_EQ(view.log, (QStringList{kRestoreBegins, QString(), kRestoreEnds}));
}

TEST_F(RestoreRunTest, CancelAtTheWarningEndsTheRunBeforeTheBusyCursor)
{
    // The question comes before the busy cursor and before any service setting, so a cancelled run
    // has nothing to undo and its journal ends with the warning.
    view.confirmAnswer = false;

    RestoreRun(service, view).run(fields);

    EXPECT_EQ(journal, QStringList{kWarningBox});
}

TEST_F(RestoreRunTest, GoodRunGoesThroughItsStepsInOrder)
{
    // Set before the run, so it is the first entry of the expected journal. Choosing the Local
    // protocol must then clear the name, which the check of serverName() at the end confirms.
    service.setServerName("dbhost");
    service.outputLines = {"gbak:reducing the database page size "};

    RestoreRun(service, view).run(fields);

    // Protocol and parameters come before the attach because the setters refuse while attached.
    // Window events are handled before a read, which may wait for the server. Here detach precedes
    // enable, and both precede the end banner; a refused start has them the other way round.
    const QStringList expected = {
        QStringLiteral("server dbhost"),
        kWarningBox,
        QStringLiteral("busy on"),
        QStringLiteral("protocol Local"),
        QStringLiteral("params user_name=SYSDBA|password=secret"),
        summaryBox(source, target),
        QStringLiteral("disable"),
        QStringLiteral("attach"),
        QStringLiteral("start"),
        QStringLiteral("log: ") + kRestoreBegins,
        QStringLiteral("events"),
        QStringLiteral("read"),
        QStringLiteral("log: GBAK:REDUCING THE DATABASE PAGE SIZE "),
        QStringLiteral("events"),
        QStringLiteral("read"),
        QStringLiteral("log: "),
        QStringLiteral("detach"),
        QStringLiteral("enable"),
        QStringLiteral("log: ") + kRestoreEnds,
        QStringLiteral("busy off"),
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(service.protocol(), fb::Protocol::Local);
    EXPECT_EQ(service.serverName(), "");
    // Reading past the end would go unnoticed in the journal, so the service counts it apart: the
    // run has to ask for the end before it reads again.
    EXPECT_EQ(service.readsAfterEnd, 0);
}

TEST_F(RestoreRunTest, CredentialsReplaceWhatTheServiceHeldBefore)
{
    // The run replaces the whole list and does not merge into it, so the lc_ctype line must be
    // gone as well as the old name and password.
    service.setParams({"user_name=OLD", "password=old", "lc_ctype=WIN1251"});
    fields.login = QStringLiteral("Админ");
    fields.password = QStringLiteral("pa=ss word");

    RestoreRun(service, view).run(fields);

    // The second "=" of the password line belongs to the value and goes out unescaped; the login
    // is expected as UTF-8.
    EXPECT_EQ(service.params,
        (std::vector<std::string>{
            "user_name=" + QStringLiteral("Админ").toStdString(), "password=pa=ss word"}));
}

// The fields as typed, and the paths expected in both the request and the summary box.
struct RequestCase {
    const char* name;
    QString sourceField;
    QString targetField;
    QString sentSource;
    QString sentTarget; // empty: no database item
};

// The request names the files the checks looked at: trimmed, and a relative path completed
// against the current folder; the summary box names them too.
TEST_F(RestoreRunTest, RequestCarriesThePathsTheChecksLookedAt)
{
    // The Cyrillic letters take two bytes each in UTF-8, so a length counted in characters would
    // give a wrong item: the five letters at the start make ten bytes.
    const QString oddSource = dir.filePath(QStringLiteral("бекап = 1.gbk"));
    writeFile(oddSource, BackupBytes::smallestWhole());
    const QString oddTarget = dir.filePath(QStringLiteral("база=1.gdb"));
    const QString inside = dir.filePath(QStringLiteral("inside"));
    ASSERT_TRUE(QDir().mkdir(inside));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(inside));
    // Read back from the system instead of taken from inside, because the two spellings can differ
    // when the temporary folder is reached through a symbolic link.
    const QString here = QDir::currentPath() + QLatin1Char('/');

    // A relative path is completed but not simplified: "../new.gdb" is sent as the current folder
    // plus "/../new.gdb", with the dots still in it. Tabs are trimmed like blanks.
    const RequestCase cases[] = {
        {"plain paths", source, target, source, target},
        {"blank target", source, QStringLiteral("   "), source, QString()},
        {"target of a tab and a blank", source, QStringLiteral("\t "), source, QString()},
        {"blanks and a tab around both", QStringLiteral(" ") + source + QStringLiteral("\t"),
            QStringLiteral("  ") + target + QStringLiteral(" "), source, target},
        {"relative paths", QStringLiteral("../backup.gbk"), QStringLiteral("../new.gdb"),
            here + QStringLiteral("../backup.gbk"), here + QStringLiteral("../new.gdb")},
        {"\"=\", Cyrillic and inner blanks", oddSource, oddTarget, oddSource, oddTarget},
    };
    for (const RequestCase& request : cases) {
        SCOPED_TRACE(request.name);
        fields.source = request.sourceField;
        fields.target = request.targetField;

        runAnew();

        ASSERT_FALSE(service.requests.empty());
        // A blank target leaves the item out altogether; an item with length zero would be a
        // different request.
        const std::string databaseItem =
            request.sentTarget.isEmpty() ? std::string() : pathItem(106, request.sentTarget);
        EXPECT_EQ(
            service.requests.back(), kRequestHead + pathItem(5, request.sentSource) + databaseItem);
        // Box 0 is the warning and box 1 the summary. value() gives an empty string when there is
        // no second box, so the check fails instead of reading out of range.
        EXPECT_EQ(view.boxes().value(1), summaryBox(request.sentSource, request.sentTarget));
    }
    ASSERT_TRUE(QDir::setCurrent(previousFolder));
}

// One of the two refusals is set in a case. guardedSteps lists the journal entries that come
// between disabling the window and the message, which shows how far the run got.
struct StartFailureCase {
    const char* name;
    std::optional<std::string> attachRefusal;
    std::optional<std::string> startRefusal;
    QStringList guardedSteps;
};

TEST_F(RestoreRunTest, RefusedStartShowsOneMessageAndLeavesTheWindowReady)
{
    const StartFailureCase cases[] = {
        {"attach refused", "Your user name and password are not defined.", std::nullopt,
            {QStringLiteral("attach")}},
        {"start refused", std::nullopt, "service refused the request",
            {QStringLiteral("attach"), QStringLiteral("start")}},
    };
    for (const StartFailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        service.attachRefusal = failure.attachRefusal;
        service.startRefusal = failure.startRefusal;

        runAnew();

        // The detach is expected even when the attach was refused, and after the window is enabled
        // again, so the run may not assume an attachment when it cleans up.
        const QStringList expectedTail = QStringList{QStringLiteral("disable")}
            + failure.guardedSteps
            + QStringList{kStartFailedBox, QStringLiteral("enable"), QStringLiteral("detach"),
                QStringLiteral("busy off")};
        EXPECT_EQ(journal.mid(journal.indexOf(QStringLiteral("disable"))), expectedTail);
        EXPECT_TRUE(view.log.isEmpty());
        EXPECT_FALSE(service.active());

        // The same view and service run again without the refusal, which fails if the refused run
        // left the attachment, the busy cursor or a disabled button behind.
        service.attachRefusal.reset();
        service.startRefusal.reset();
        runAnew();

        EXPECT_EQ(view.log, (QStringList{kRestoreBegins, QString(), kRestoreEnds}));
        EXPECT_EQ(view.boxes(), (QStringList{kWarningBox, summaryBox(source, target)}));
        EXPECT_TRUE(view.restoreEnabled);
        EXPECT_EQ(view.busyDepth, 0);
        EXPECT_FALSE(service.active());
        // runAnew clears the journal but not the log, and the next case expects an empty log after
        // its refusal.
        view.log.clear();
    }
}

TEST_F(RestoreRunTest, FailedReadGoesOnAfterTheWindowIsReadyAgain)
{
    service.outputLines = {"gbak:restoring "};
    // Reads count from 0: read 0 brings the scripted line, and read 1, which would have ended the
    // output, throws.
    service.failingRead = ScriptedService::unreadableReply(1);

    try {
        RestoreRun(service, view).run(fields);
        // Without this the test would pass when the run swallowed the error, since the catch block
        // would simply be skipped.
        FAIL() << "the failed read did not reach the caller";
    } catch (const fb::Error& error) {
        EXPECT_STREQ(error.what(), "Unexpected Output buffer value");
    }

    // The error passes through the run, which still detaches, enables the window and ends the busy
    // state, in that order. No message box and no end banner come between.
    const QStringList expectedTail = {
        QStringLiteral("log: GBAK:RESTORING "),
        QStringLiteral("events"),
        QStringLiteral("read"),
        QStringLiteral("detach"),
        QStringLiteral("enable"),
        QStringLiteral("busy off"),
    };
    EXPECT_EQ(journal.mid(journal.size() - expectedTail.size()), expectedTail);
    EXPECT_EQ(view.log, (QStringList{kRestoreBegins, QStringLiteral("GBAK:RESTORING ")}));
    EXPECT_FALSE(service.active());

    service.failingRead.reset();
    view.log.clear();
    runAnew();

    EXPECT_EQ(view.log,
        (QStringList{kRestoreBegins, QStringLiteral("GBAK:RESTORING "), QString(), kRestoreEnds}));
    EXPECT_TRUE(view.restoreEnabled);
    EXPECT_EQ(view.busyDepth, 0);
}

} // namespace
