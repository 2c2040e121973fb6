/*
 * Runs VerifyJob with no server and no disk: a scripted service, scripted files, a recording view
 * and a clock that stands still take the place of the real ones. The service, the files and the
 * scratch checks write their calls into one shared list of steps, so a test can compare the order
 * of calls across all three. A test first sets up what the server prints and where it fails, then
 * calls run(), and then compares the log lines, the steps, the requests and the outcome. A test
 * that runs twice calls again() in between, which clears the records but leaves the script as it
 * was.
 */
#include "verify/VerifyJob.h"

#include "support/ScriptedClock.h"
#include "support/ScriptedService.h"

#include "common/DateTimeText.h"
#include "firebird/ParameterBlocks.h"
#include "verify/ScratchCheck.h"
#include "verify/VerifyFiles.h"
#include "verify/VerifyView.h"

#include <QStringList>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Steps = std::vector<std::string>;

const QString kFile = QStringLiteral("/b/x.gbk");
// Made up of the folder and base name of kFile, the time of the fixture's clock (2026-12-30
// 10:02:03) and the 42 that run() hands to the job. A change to one of these must be made here
// too, or the scratch the tests put in place is not the one the job asks for.
const QString kScratch = QStringLiteral("/b/x.verify-20261230-100203-42.fdb");

// The files of a server this machine sees, as the test sets them up; every call is a step.
class ScriptedFiles : public VerifyFiles {
public:
    explicit ScriptedFiles(Steps& steps)
        : m_steps(steps)
    {
    }

    // The default lets the structure check pass, with 10 as the backup format that the log line
    // shows. No value at all stands for a file that cannot be read from this machine.
    std::optional<BackupFileVerdict> verdict =
        BackupFileVerdict{BackupFileVerdict::Kind::Whole, "", 10, 4096, {}};
    // The paths exists() says yes to. restoreCreatesTheScratch() adds the scratch, and a drop that
    // is not refused takes it out again.
    std::set<QString> present;
    // When false, exists() answers nothing, which is not the same as answering that the file is
    // gone.
    bool visible = true;
    // When set, drop() throws this text as an fb::Error. It stays set for later runs of the same
    // test.
    std::optional<std::string> dropRefusal;

    std::optional<BackupFileVerdict> checkStructure(const QString& file) override
    {
        m_steps.push_back("check " + file.toStdString());
        return verdict;
    }
    // Leaves no step, so the expected steps do not depend on how often the job looks for a file.
    std::optional<bool> exists(const QString& path) override
    {
        if (!visible)
            return std::nullopt;
        return present.count(path) > 0;
    }
    void drop(const QString& database) override
    {
        // Recorded before the refusal, so a refused drop still shows among the steps while the
        // file stays in present.
        m_steps.push_back("drop " + database.toStdString());
        if (dropRefusal)
            throw fb::Error(*dropRefusal);
        present.erase(database);
    }

private:
    Steps& m_steps;
};

// Keeps the log lines with their stamps, as the job wrote them. The stop flag stays up until the
// test lowers it, since again() does not touch it.
class RecordingVerifyView : public VerifyView {
public:
    QStringList lines;
    bool stopped = false;

    void appendLog(const QString& line) override { lines.append(line); }
    bool stopRequested() override { return stopped; }
};

// A check of the scratch that answers with the findings the test gives it; every call is a step
// that names the scratch and whether the structure check's verdict came with it.
class ScriptedScratchCheck : public ScratchCheck {
public:
    ScriptedScratchCheck(Steps& steps, std::string name)
        : m_steps(steps)
        , m_name(std::move(name))
    {
    }

    QVector<Finding> findings;

    QVector<Finding> check(
        const QString& scratch, const std::optional<BackupFileVerdict>& structure) override
    {
        // The name tells two checks in one test apart, and the ending shows whether the job passed
        // on the verdict of checkStructure() or had none to pass.
        m_steps.push_back(m_name + " " + scratch.toStdString()
            + (structure ? " with the verdict" : " without a verdict"));
        return findings;
    }

private:
    Steps& m_steps;
    std::string m_name;
};

class VerifyJobTest : public ::testing::Test {
protected:
    // Builds a new job for each call, so what carries over between two runs of a test is the state
    // of the scripted objects. The checks are not owned and must live until the call returns.
    VerifyOutcome run(const std::vector<ScratchCheck*>& checks = {})
    {
        // The date and time formats are fixed here rather than taken from the machine's locale,
        // because lines() expects exactly "2026-12-30 10:02:03" in front.
        VerifyJob job(service, files, view, clock, 42, [] {
            return regional::Formats{QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
        });
        for (ScratchCheck* check : checks)
            job.addScratchCheck(*check);
        return job.run({QStringLiteral("localhost/3051"), QStringLiteral("SYSDBA"),
            QStringLiteral("pw1"), kFile, false, {}});
    }

    // The lines without their stamp, which is the same for all: the clock stands still.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (const QString& line : view.lines) {
            // EXPECT and not ASSERT, as gtest allows a fatal assertion only in a function that
            // returns void. A line with another stamp is reported and then still cut by the same
            // 28 characters.
            EXPECT_TRUE(line.startsWith(QStringLiteral("2026-12-30 10:02:03 verify: ")))
                << line.toStdString();
            texts.push_back(
                line.mid(QStringLiteral("2026-12-30 10:02:03 verify: ").size()).toStdString());
        }
        return texts;
    }

    // A new run on the same service: its starts count from the first again.
    void again()
    {
        // The verdict, the drop refusal, the stop flag and the service's output, failure and
        // callbacks all stay as they are. A second run that needs other values must set them
        // itself.
        steps.clear();
        view.lines.clear();
        service.requests.clear();
        files.present.clear();
    }

    // Creates the scratch, as the server does at the start of the restore; a stop may come
    // while the server works on a read.
    void restoreCreatesTheScratch(std::function<void(std::size_t read)> meanwhile = {})
    {
        // The callback outlives this call, so it holds its own copy of meanwhile. One request on
        // record means the trial restore is running; the reads of the validation, the second
        // request, change nothing.
        service.onRead = [this, meanwhile](std::size_t read) {
            if (service.requests.size() != 1)
                return;
            // Reads count from 0, so the scratch is there from the first read on, before meanwhile
            // can raise a stop.
            if (read == 0)
                files.present.insert(kScratch);
            if (meanwhile)
                meanwhile(read);
        };
    }

    static std::vector<std::string> wholeRestore()
    {
        // Eight lines. Table T gets a data line and its 2 records, while EMPTY gets no data line
        // and must be listed with 0 rows. The last line is the sign that the restore reached its
        // end.
        return {"gbak:opened file /b/x.gbk ",
            "gbak:created database " + kScratch.toStdString() + ", page_size 8192 bytes ",
            "gbak:restoring table T ", "gbak:restoring table EMPTY ",
            "gbak:restoring data for table T ", "gbak:   2 records restored ",
            "gbak:finishing, closing, and going home ",
            "gbak:adjusting the ONLINE and FORCED WRITES flags "};
    }

    // Declared before the service and the files, since members are built in this order and both
    // work on this list.
    Steps steps;
    ScriptedService service{[this](const std::string& call) { steps.push_back(call); }};
    ScriptedFiles files{steps};
    RecordingVerifyView view;
    ScriptedClock clock{regional::wallClock(QDate(2026, 12, 30), QTime(10, 2, 3))};
};

const std::string kRestoreLine = "trial restore of /b/x.gbk into " + kScratch.toStdString() + ": ";
const std::string kValidationLine = "validation of " + kScratch.toStdString() + ": ";
const std::string kScratchLine = "scratch database " + kScratch.toStdString() + " ";
// The calls up to the start of one service request. The restore and the validation each go through
// all of them on an attachment of their own.
const Steps kServiceCalls = {"server localhost/3051", "protocol TCP",
    "params user_name=SYSDBA|password=pw1", "attach", "start"};

// Takes one read more than there are output lines, because the last read is the one that finds the
// end: 9 for the eight lines of wholeRestore(), 1 for a validation that prints nothing.
Steps withReads(Steps calls, int reads)
{
    for (int i = 0; i < reads; ++i)
        calls.push_back("read");
    calls.push_back("detach");
    return calls;
}

Steps joined(std::initializer_list<Steps> parts)
{
    Steps all;
    for (const Steps& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(VerifyJobTest, AGoodBackupIsRestoredValidatedCountedAndDropped)
{
    restoreCreatesTheScratch();
    service.outputOfStarts = {wholeRestore(), {}};
    const VerifyOutcome outcome = run();

    EXPECT_TRUE(outcome.passed);
    EXPECT_THAT(lines(),
        ElementsAre("structure of /b/x.gbk checked: whole, backup format 10", kRestoreLine + "done",
            kValidationLine + "no errors", "table T: 2 rows", "table EMPTY: 0 rows",
            kScratchLine + "dropped", "/b/x.gbk verified"));
    // The structure check comes before the first attach, and the drop comes after the validation
    // has detached.
    EXPECT_EQ(steps,
        joined({{"check /b/x.gbk"}, withReads(kServiceCalls, 9), withReads(kServiceCalls, 1),
            {"drop " + kScratch.toStdString()}}));
    ASSERT_EQ(service.requests.size(), 2u);
    EXPECT_EQ(
        service.requests[0], fb::blocks::trialRestoreRequest("/b/x.gbk", kScratch.toStdString()));
    EXPECT_EQ(service.requests[1], fb::blocks::validationRequest(kScratch.toStdString()));
}

TEST_F(VerifyJobTest, AFileTheCheckFindsCutOrDamagedIsRefusedBeforeAnyServiceCall)
{
    // Both kinds end the same way: the check is the only step, so the server is never asked about
    // a file already known to be bad.
    for (const auto kind : {BackupFileVerdict::Kind::Cut, BackupFileVerdict::Kind::Damaged}) {
        again();
        files.verdict = BackupFileVerdict{kind, "the file ends inside a record", 10, 0, {}};
        const VerifyOutcome outcome = run();
        EXPECT_FALSE(outcome.passed);
        EXPECT_THAT(lines(),
            ElementsAre(
                "/b/x.gbk refused: the file ends inside a record", "verify of /b/x.gbk failed"));
        // The failed line is the one that gives the reason, stamp included, and not the closing
        // "verify of ... failed".
        EXPECT_EQ(outcome.failedLine, view.lines[0]);
        EXPECT_EQ(steps, Steps{"check /b/x.gbk"});
    }
}

TEST_F(VerifyJobTest, AFileThisMachineCannotReadOrJudgeGoesToTheServerWithOneLineSaidSo)
{
    // This callback and the output below serve the second run too, as again() keeps them.
    restoreCreatesTheScratch();
    service.outputOfStarts = {wholeRestore(), {}};
    files.verdict = std::nullopt;
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(lines().front(),
        "structure of /b/x.gbk not checked: the file cannot be read from this machine");

    again();
    files.verdict = BackupFileVerdict{
        BackupFileVerdict::Kind::CannotJudge, "a file compressed with gbak -zip", 0, 0, {}};
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(
        lines().front(), "structure of /b/x.gbk not checked: a file compressed with gbak -zip");
}

// The create-only restore refuses a file that exists: that file is someone else's, never dropped.
TEST_F(VerifyJobTest, AScratchTheServerDidNotCreateIsLeftAlone)
{
    // The file system gives no answer here, and the single line the server prints before refusing
    // does not say that it created a database. So nothing shows the scratch to be the job's own.
    files.visible = false;
    service.outputOfStarts = {{"gbak:opened file /b/x.gbk "}};
    service.failingRead = ScriptedService::refusedRead(1,
        "database " + kScratch.toStdString()
            + " already exists.  To replace it, use the -REP switch\n"
              "Exiting before completion due to errors");
    const VerifyOutcome outcome = run();

    EXPECT_FALSE(outcome.passed);
    // In the log the server's text becomes one line: the line break turns into "; " and the two
    // spaces after "exists." into one. The outcome's serverText, compared below, keeps the
    // original spacing.
    EXPECT_THAT(lines(),
        ElementsAre("structure of /b/x.gbk checked: whole, backup format 10",
            kRestoreLine + "failed: database " + kScratch.toStdString()
                + " already exists. To replace it, use the -REP switch; Exiting before "
                  "completion due to errors",
            "verify of /b/x.gbk failed"));
    EXPECT_THAT(outcome.serverText.toStdString(), HasSubstr("already exists.  To replace it"));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "drop " + kScratch.toStdString()), 0);
}

// One way to fail after the scratch exists: the output of each start, the read that fails if there
// is one, the expected line without its stamp, and whether the row counts are still logged.
struct FailureCase {
    const char* name;
    std::vector<std::vector<std::string>> output;
    std::optional<ScriptedService::ReadFailure> failingRead;
    std::string failedLine;
    bool countsListed;
};

// Every failure after the server created the scratch ends with its drop.
TEST_F(VerifyJobTest, EachFailedStepIsOneLineAndTheScratchIsDroppedAfterIt)
{
    std::vector<std::string> cut = wholeRestore();
    // Keeps the lines up to "2 records restored" and loses the two closing ones. The service
    // reports no error, so the missing last step is all that gives the cut away.
    cut.resize(6);
    std::vector<std::string> skipped = wholeRestore();
    // Put in after the "created database" line. The rest of the output is whole, so this line
    // alone must fail the verify, and the tables are still counted.
    skipped.insert(skipped.begin() + 2, "gbak:do not recognize domain attribute 85 -- continuing ");
    const FailureCase cases[] = {
        {"server lost during the restore", {wholeRestore()},
            ScriptedService::ReadFailure{3, true, "Error reading data from the connection.", 0},
            kRestoreLine + "failed: Error reading data from the connection.", false},
        {"cut file the server restores without a word", {cut, {}}, std::nullopt,
            kRestoreLine + "ended before its last step: part of the backup is missing", false},
        {"restore that skipped parts", {skipped, {}}, std::nullopt,
            kRestoreLine
                + "the server skipped parts of the backup: do not recognize domain attribute 85 -- "
                  "continuing",
            true},
        {"validation errors", {wholeRestore(), {}},
            ScriptedService::ReadFailure{
                0, true, "Summary of validation errors\n\tNumber of data page errors\t: 1", 1},
            kValidationLine
                + "failed: Summary of validation errors; Number of data page errors : 1",
            true},
        {"validation lines", {wholeRestore(), {"Page 188 is an orphan "}}, std::nullopt,
            kValidationLine + "failed: Page 188 is an orphan", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        again();
        restoreCreatesTheScratch();
        service.outputOfStarts = c.output;
        service.failingRead = c.failingRead;

        const VerifyOutcome outcome = run();
        EXPECT_FALSE(outcome.passed);
        EXPECT_FALSE(outcome.stopped);
        const std::vector<std::string> texts = lines();
        // The shortest case logs four lines: structure, failed step, drop, closing line. Fatal,
        // because the index texts.size() - 2 below would be out of range on a list that is too
        // short.
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), c.failedLine), 1);
        EXPECT_EQ(outcome.failedLine.toStdString(), "2026-12-30 10:02:03 verify: " + c.failedLine);
        EXPECT_EQ(
            std::count(texts.begin(), texts.end(), "table T: 2 rows"), c.countsListed ? 1 : 0);
        EXPECT_EQ(texts[texts.size() - 2], kScratchLine + "dropped");
        EXPECT_EQ(texts.back(), "verify of /b/x.gbk failed");
        EXPECT_EQ(steps.back(), "drop " + kScratch.toStdString());
        // The service must be detached again even when a read broke off.
        EXPECT_FALSE(service.active());
    }
}

TEST_F(VerifyJobTest, AScratchThatCannotBeDroppedIsNamedAndFailsTheVerify)
{
    restoreCreatesTheScratch();
    service.outputOfStarts = {wholeRestore(), {}};
    // Restore and validation both succeed here, so the refused drop is the only thing that can
    // fail the verify.
    files.dropRefusal = "Unable to complete network request to host \"localhost\".";
    const VerifyOutcome outcome = run();

    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(lines()[lines().size() - 2],
        kScratchLine
            + "left behind on the server, remove it by hand: Unable to "
              "complete network request to host \"localhost\".");

    // Gone, as far as this machine sees: nothing is left behind.
    again();
    // Fails at read 2, after reads 0 and 1 have given the "opened" and "created database" lines of
    // the output kept from the first run.
    service.failingRead =
        ScriptedService::ReadFailure{2, true, "do not recognize record type 0", 0};
    // Without the callback nothing enters present, so exists() answers no while the drop is
    // refused. That pair is what leads to "is not there any more" in place of "left behind".
    service.onRead = nullptr;
    files.dropRefusal = "I/O error during \"open\" operation";
    run();
    EXPECT_EQ(lines()[lines().size() - 2], kScratchLine + "is not there any more");
}

// The server goes on with a restore after a detach, and the database cannot be dropped before
// the restore ends: a stop waits for that, asks for no validation, drops the scratch and ends the
// verify as stopped, not failed. (A second signal ends the program itself, not the job.)
TEST_F(VerifyJobTest, AStopWaitsForTheRestoreToEndThenDropsAndEndsAsStopped)
{
    // Raises the stop in the middle of the output; the remaining lines are still read to the end.
    restoreCreatesTheScratch([this](std::size_t read) {
        if (read == 2)
            view.stopped = true;
    });
    service.outputOfStarts = {wholeRestore(), {}};
    const VerifyOutcome outcome = run();
    EXPECT_FALSE(outcome.passed);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_THAT(lines(),
        ElementsAre("structure of /b/x.gbk checked: whole, backup format 10",
            kRestoreLine
                + "stop requested: waiting for the server to end the restore, so "
                  "that the scratch database can be dropped (a second signal "
                  "leaves it behind)",
            kRestoreLine + "stopped by a signal", kScratchLine + "dropped",
            "verify of /b/x.gbk stopped"));
    EXPECT_EQ(service.requests.size(), 1u) << "no validation after a stop";
}

// A stop that comes before the trial restore sends nothing; a step that fails while a stop
// waits for the server leaves the verify failed.
TEST_F(VerifyJobTest, AStopBeforeTheRestoreSendsNothingAndAStepThatFailsMeanwhileLeavesItFailed)
{
    // Up before the job starts. The structure check still runs and logs its line, and the stop
    // takes effect before the first request.
    view.stopped = true;
    VerifyOutcome outcome = run();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_THAT(lines(),
        ElementsAre("structure of /b/x.gbk checked: whole, backup format 10",
            "stopped before the trial restore", "verify of /b/x.gbk stopped"));
    EXPECT_TRUE(service.requests.empty());

    again();
    // Lowered by hand, or the second run would also end before its restore.
    view.stopped = false;
    service.outputOfStarts = {wholeRestore()};
    service.failingRead =
        ScriptedService::refusedRead(2, "Error reading data from the connection.");
    // The stop comes at read 0 and the failure at read 2, so the job is already waiting when the
    // server breaks off. The failure wins: the outcome is failed and not stopped.
    restoreCreatesTheScratch([this](std::size_t read) {
        if (read == 0)
            view.stopped = true;
    });
    outcome = run();
    EXPECT_FALSE(outcome.passed);
    EXPECT_FALSE(outcome.stopped);
    const std::vector<std::string> texts = lines();
    EXPECT_THAT(texts[2], HasSubstr("failed: Error reading data from the connection.")) << texts[2];
    EXPECT_EQ(texts.back(), "verify of /b/x.gbk failed");
}

// The checks of the scratch database come after its validation and before its drop, in the
// order they were added; a failed finding fails the verify with its line, and the scratch goes.
TEST_F(VerifyJobTest, TheChecksOfTheScratchComeBeforeItsDropAndAFailedFindingFailsTheVerify)
{
    ScriptedScratchCheck first(steps, "first");
    ScriptedScratchCheck second(steps, "second");
    // The flag in the middle says whether the finding fails the verify, and the last text is the
    // server's own. This one is logged like the others but does no harm.
    first.findings = {{QStringLiteral("scratch database online"), false, {}}};
    second.findings = {{QStringLiteral("index I of table T is inactive after the restore"), true,
                           QStringLiteral("why")},
        {QStringLiteral("table U of the backup is missing after the restore"), true, {}}};
    restoreCreatesTheScratch();
    service.outputOfStarts = {wholeRestore(), {}};
    const VerifyOutcome outcome = run({&first, &second});

    EXPECT_FALSE(outcome.passed);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_THAT(lines(),
        ElementsAre("structure of /b/x.gbk checked: whole, backup format 10", kRestoreLine + "done",
            kValidationLine + "no errors", "table T: 2 rows", "table EMPTY: 0 rows",
            "scratch database online", "index I of table T is inactive after the restore",
            "table U of the backup is missing after the restore", kScratchLine + "dropped",
            "verify of /b/x.gbk failed"));
    EXPECT_EQ(outcome.failedLine, view.lines[6]);
    EXPECT_EQ(outcome.serverText, QStringLiteral("why"));
    const std::vector<std::string> last(steps.end() - 3, steps.end());
    EXPECT_EQ(last,
        (Steps{"first " + kScratch.toStdString() + " with the verdict",
            "second " + kScratch.toStdString() + " with the verdict",
            "drop " + kScratch.toStdString()}));

    // What cannot be read here comes without a verdict; findings that pass let the verify pass.
    again();
    files.verdict = std::nullopt;
    // Leaves only the passing finding of the first check, so the verify passes though the
    // structure could not be judged.
    second.findings = {};
    restoreCreatesTheScratch();
    EXPECT_TRUE(run({&first, &second}).passed);
    EXPECT_EQ(std::count(steps.begin(), steps.end(),
                  "first " + kScratch.toStdString() + " without a verdict"),
        1);
}

// A database that failed its validation, or a restore that failed or was stopped, is checked no
// further; a stop before the checks ends the verify as stopped.
TEST_F(VerifyJobTest, NoCheckOfAScratchAfterAFailedStepAndAStopBeforeTheChecksStopsTheVerify)
{
    ScriptedScratchCheck check(steps, "check");
    // The structure check leaves the step "check /b/x.gbk", which also begins with "check /b/x.".
    // The longer prefix counts only the steps of the scratch check.
    const auto checked = [this] {
        return std::count_if(steps.begin(), steps.end(),
            [](const std::string& step) { return step.rfind("check /b/x.verify", 0) == 0; });
    };
    restoreCreatesTheScratch();
    service.outputOfStarts = {wholeRestore(), {"Page 188 is an orphan "}};
    EXPECT_FALSE(run({&check}).passed);
    EXPECT_EQ(checked(), 0);

    again();
    restoreCreatesTheScratch();
    service.outputOfStarts = {wholeRestore(), {}};
    // The second request is the validation, so the stop comes once the restore is over. The
    // validation finds no errors, and the stop is what keeps the check from running.
    service.onStart = [this](const std::string&) {
        if (service.requests.size() == 2)
            view.stopped = true;
    };
    const VerifyOutcome stopped = run({&check});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(checked(), 0);
    const std::vector<std::string> texts = lines();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], kScratchLine + "not checked: stopped by a signal");
    EXPECT_EQ(texts.back(), "verify of /b/x.gbk stopped");
}

} // namespace
