#include "ScriptedRestoreView.h"
#include "support/ScriptedService.h"
#include "support/ExpectedTexts.h"

#include "restore/RestoreRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace std::string_literals;

namespace {

const QString kWarningBox = QStringLiteral("warning: ") + kRestoreWarning;
const QString kStartFailedBox = QStringLiteral("message: ") + kRestoreStartFailed;

// Options 0x3000 and page size 4096; no verbose byte, no page buffers.
const std::string kRequestHead = "\x02"
                                "\x6c\x00\x30\x00\x00"
                                "\x0a\x00\x10\x00\x00"s;

std::string pathItem(char code, const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    std::string item{code, static_cast<char>(bytes.size() & 0xff), static_cast<char>(bytes.size() >> 8)};
    return item + bytes.toStdString();
}

QString summaryBox(const QString& source, const QString& target)
{
    return QStringLiteral("message: ") + restoreSummary(source, target);
}

class RestoreRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("backup.gbk"));
        target = dir.filePath(QStringLiteral("new.gdb"));
        existing = dir.filePath(QStringLiteral("existing.gdb"));
        writeFile(source, "backup bytes");
        writeFile(existing, existingBytes);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.gbk")));
        view.sourceText = source;
        view.targetText = target;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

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
    QStringList journal;
    ScriptedRestoreView view{journal};
    ScriptedService service{[this](const std::string& call) { journal << QString::fromStdString(call); }};
};

enum class Path { Empty, Blank, Missing, Folder, ExistingFile, Backup, NewFile };

struct CheckCase {
    const char* name;
    Path source;
    Path target;
    QString message;
};

TEST_F(RestoreRunTest, EachCheckShowsOnlyItsMessageAndTouchesNothing)
{
    const QString noSource = kNoRestoreSource;
    const QString noTarget = kNoRestoreTarget;
    const QString missingSource = kMissingRestoreSource;
    const QString existingTarget = kExistingRestoreTarget;
    const CheckCase cases[] = {
        {"both empty", Path::Empty, Path::Empty, noSource},
        {"source empty", Path::Empty, Path::NewFile, noSource},
        {"target empty", Path::Backup, Path::Empty, noTarget},
        {"target empty, source missing", Path::Missing, Path::Empty, noTarget},
        {"source one blank", Path::Blank, Path::NewFile, missingSource},
        {"source missing", Path::Missing, Path::NewFile, missingSource},
        {"source a folder", Path::Folder, Path::NewFile, missingSource},
        {"source missing, target existing", Path::Missing, Path::ExistingFile, missingSource},
        {"target existing", Path::Backup, Path::ExistingFile, existingTarget},
    };
    const auto pathText = [this](Path path) {
        switch (path) {
        case Path::Empty: return QString();
        case Path::Blank: return QStringLiteral(" ");
        case Path::Missing: return dir.filePath(QStringLiteral("missing.gbk"));
        case Path::Folder: return dir.filePath(QStringLiteral("folder.gbk"));
        case Path::ExistingFile: return existing;
        case Path::Backup: return source;
        case Path::NewFile: return target;
        }
        return QString();
    };
    for (const CheckCase& check : cases) {
        SCOPED_TRACE(check.name);
        journal.clear();
        view.sourceText = pathText(check.source);
        view.targetText = pathText(check.target);

        RestoreRun(service, view).run();

        EXPECT_EQ(journal, QStringList{QStringLiteral("message: ") + check.message});
        EXPECT_EQ(existingContent(), existingBytes);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(RestoreRunTest, CancelAtTheWarningEndsTheRunBeforeTheBusyCursor)
{
    view.confirmAnswer = false;

    RestoreRun(service, view).run();

    EXPECT_EQ(journal, QStringList{kWarningBox});
}

TEST_F(RestoreRunTest, GoodRunGoesThroughItsStepsInOrder)
{
    service.setServerName("dbhost");
    service.outputLines = {"gbak:reducing the database page size "};

    RestoreRun(service, view).run();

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
    EXPECT_EQ(service.readsAfterEnd, 0);
}

TEST_F(RestoreRunTest, CredentialsReplaceWhatTheServiceHeldBefore)
{
    service.setParams({"user_name=OLD", "password=old", "lc_ctype=WIN1251"});
    view.loginText = QStringLiteral("Админ");
    view.passwordText = QStringLiteral("pa=ss word");

    RestoreRun(service, view).run();

    EXPECT_EQ(service.params,
              (std::vector<std::string>{"user_name=" + QStringLiteral("Админ").toStdString(),
                                        "password=pa=ss word"}));
}

struct RequestCase {
    const char* name;
    QString source;
    QString target;
    std::string items;
};

TEST_F(RestoreRunTest, RequestCarriesThePathsAsTyped)
{
    const QString oddSource = dir.filePath(QStringLiteral("бекап=1.gbk "));
    writeFile(oddSource, "backup bytes");
    const QString oddTarget = dir.filePath(QStringLiteral("база=1.gdb"));
    // A file named by blanks alone is found in the current folder, so the run passes it on.
    const QString blankName = QStringLiteral("  ");
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    writeFile(blankName, "backup bytes");

    const RequestCase cases[] = {
        {"plain paths", source, target, pathItem(5, source) + pathItem(106, target)},
        {"blank target", source, QStringLiteral("   "), pathItem(5, source)},
        {"target of a tab and a blank", source, QStringLiteral("\t "), pathItem(5, source)},
        {"blank-named source", blankName, target, pathItem(106, target)},
        {"\"=\", Cyrillic and a trailing blank", oddSource, oddTarget,
         pathItem(5, oddSource) + pathItem(106, oddTarget)},
    };
    for (const RequestCase& request : cases) {
        SCOPED_TRACE(request.name);
        view.sourceText = request.source;
        view.targetText = request.target;

        RestoreRun(service, view).run();

        ASSERT_FALSE(service.requests.empty());
        EXPECT_EQ(service.requests.back(), kRequestHead + request.items);
    }
    ASSERT_TRUE(QDir::setCurrent(previousFolder));
}

struct StartFailureCase {
    const char* name;
    std::optional<std::string> attachRefusal;
    std::optional<std::string> startRefusal;
    QStringList guardedSteps;
};

TEST_F(RestoreRunTest, RefusedStartShowsOneMessageAndLeavesTheWindowReady)
{
    const StartFailureCase cases[] = {
        {"attach refused", "Your user name and password are not defined.", std::nullopt, {QStringLiteral("attach")}},
        {"start refused", std::nullopt, "service refused the request",
         {QStringLiteral("attach"), QStringLiteral("start")}},
    };
    for (const StartFailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        journal.clear();
        service.attachRefusal = failure.attachRefusal;
        service.startRefusal = failure.startRefusal;

        RestoreRun(service, view).run();

        const QStringList expectedTail = QStringList{QStringLiteral("disable")} + failure.guardedSteps
            + QStringList{kStartFailedBox, QStringLiteral("enable"), QStringLiteral("detach"),
                          QStringLiteral("busy off")};
        EXPECT_EQ(journal.mid(journal.indexOf(QStringLiteral("disable"))), expectedTail);
        EXPECT_TRUE(view.log.isEmpty());
        EXPECT_FALSE(service.active());

        journal.clear();
        service.attachRefusal.reset();
        service.startRefusal.reset();
        RestoreRun(service, view).run();

        EXPECT_EQ(view.log, (QStringList{kRestoreBegins, QString(), kRestoreEnds}));
        EXPECT_EQ(view.boxes(), (QStringList{kWarningBox, summaryBox(source, target)}));
        EXPECT_TRUE(view.restoreEnabled);
        EXPECT_EQ(view.busyDepth, 0);
        EXPECT_FALSE(service.active());
        view.log.clear();
    }
}

TEST_F(RestoreRunTest, FailedReadGoesOnAfterTheWindowIsReadyAgain)
{
    service.outputLines = {"gbak:restoring "};
    service.failingRead = ScriptedService::unreadableReply(1);

    try {
        RestoreRun(service, view).run();
        FAIL() << "the failed read did not reach the caller";
    } catch (const fb::Error& error) {
        EXPECT_STREQ(error.what(), "Unexpected Output buffer value");
    }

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
    RestoreRun(service, view).run();

    EXPECT_EQ(view.log, (QStringList{kRestoreBegins, QStringLiteral("GBAK:RESTORING "), QString(), kRestoreEnds}));
    EXPECT_TRUE(view.restoreEnabled);
    EXPECT_EQ(view.busyDepth, 0);
}

} // namespace
