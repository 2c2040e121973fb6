/*
 * Feeds scripted server output through a restore run and compares what reaches the log. A line is
 * logged with its letters a to z raised, and once a line holds the marker, nothing after it is
 * logged although reading goes on. The journal shared by the view and the service then shows how
 * reads and window events alternate.
 */
#include "ScriptedRestoreView.h"

#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/ScriptedService.h"

#include "restore/RestoreRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct OutputCase {
    const char* name;
    std::vector<std::string> lines;
    QStringList logged; // between the two banners
};

// The scripted service hands over raw bytes, so the literal is turned from UTF-8 into the local
// 8-bit encoding first.
std::string utf8(const char* text)
{
    return QString::fromUtf8(text).toLocal8Bit().toStdString();
}

TEST(RestoreOutputTest, LinesAreUpperCasedAndLoggedUntilTheFirstMarker)
{
    // The marker is "GBAK: ERROR" with a blank after it, sought in the raised line: a colon or the
    // line's end in that place does not count. The marker line itself is logged, but the empty
    // closing line after it is not. In the last case "`" and "{" sit right beside a to z, so a
    // range one too wide would change them.
    const OutputCase cases[] = {
        {"no output", {}, {QString()}},
        {"no marker", {"gbak:restoring domain ", "gbak:finishing, closing, and going home "},
            {QStringLiteral("GBAK:RESTORING DOMAIN "),
                QStringLiteral("GBAK:FINISHING, CLOSING, AND GOING HOME "), QString()}},
        {"marker first",
            {"gbak: ERROR expected backup description record ", "gbak:exiting before completion "},
            {QStringLiteral("GBAK: ERROR EXPECTED BACKUP DESCRIPTION RECORD ")}},
        {"marker in small letters in the middle",
            {"page size reduced", "restore: gbak: error cannot open ", "tail", "last"},
            {QStringLiteral("PAGE SIZE REDUCED"),
                QStringLiteral("RESTORE: GBAK: ERROR CANNOT OPEN ")}},
        {"ERROR followed by a colon", {"gbak: ERROR:cannot open ", "next"},
            {QStringLiteral("GBAK: ERROR:CANNOT OPEN "), QStringLiteral("NEXT"), QString()}},
        {"marker without its blank at the end", {"gbak: ERROR"},
            {QStringLiteral("GBAK: ERROR"), QString()}},
        {"only a to z change", {utf8("gbak: база Ёлка straße ä {restored}@`~ ")},
            {QStringLiteral("GBAK: база Ёлка STRAßE ä {RESTORED}@`~ "), QString()}},
    };
    for (const OutputCase& output : cases) {
        SCOPED_TRACE(output.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("backup.gbk"));
        ASSERT_TRUE(writeContent(source, BackupBytes::smallestWhole()));
        QStringList journal;
        ScriptedRestoreView view(journal);
        RestoreInput fields = scriptedRestoreFields();
        fields.source = source;
        fields.target = dir.filePath(QStringLiteral("new.gdb"));
        ScriptedService service(
            [&journal](const std::string& call) { journal << QString::fromStdString(call); });
        service.outputLines = output.lines;
        service.onStart = [&fields](const std::string&) {
            QFile(fields.target).open(QIODevice::WriteOnly);
        };

        RestoreRun(service, view).run(fields);

        EXPECT_EQ(
            view.log, QStringList{kRestoreBegins} + output.logged + QStringList{kRestoreEnds});
        // Every line is read to the end, each after one pass of the window's events.
        const qsizetype reads = journal.count(QStringLiteral("read"));
        // The extra read fetches the zero-length line that ends the output: two lines take three
        // reads, no output takes one.
        EXPECT_EQ(reads, static_cast<qsizetype>(output.lines.size()) + 1);
        EXPECT_EQ(journal.count(QStringLiteral("events")), reads);
        for (qsizetype i = 0; i < journal.size(); ++i) {
            if (journal[i] == QLatin1String("read")) {
                // The index stays valid because the run's earlier entries, such as the warning,
                // come before the first read.
                EXPECT_EQ(journal[i - 1], QLatin1String("events"));
            }
        }
        EXPECT_EQ(service.readsAfterEnd, 0);
    }
}

} // namespace
