// The metrics file as Prometheus reads it: the lint of its own tool, and the node exporter's
// textfile collector serving it, both the real programs from Debian.
#include "cli/MetricsFile.h"

#include "PrometheusReading.h"

#include "support/FileContent.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using Operation = DatabaseState::Operation;

// Keeps the offset written in the text: 22:00:01+03:00 is the instant 19:00:01Z. Text that does
// not parse gives an invalid date, not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Fills all three parts of the state, so that every metric in kWholeValues has something to
// report. The failed attempt is a day later than the success, which keeps the two timestamps apart
// and makes the last run count as failed.
DatabaseState wholeState(const QString& server, const QString& database)
{
    DatabaseState state;
    state.server = server;
    state.database = database;
    // After the time and the file come the size in bytes and the duration in seconds, which return
    // as 1258291 and 42.5 in kWholeValues.
    state.lastSuccess = DatabaseState::Success{
        at("2026-12-30T22:00:01+03:00"), QStringLiteral("/srv/b/x.gbk"), 1258291, 42.5};
    state.lastVerify = DatabaseState::PassedVerify{
        at("2026-12-30T22:05:10+03:00"), QStringLiteral("/srv/b/x.gbk")};
    state.lastAttempt = DatabaseState::Attempt{
        at("2026-12-31T22:00:01+03:00"), Operation::Backup, false, QStringLiteral("refused")};
    return state;
}

// What the state gives, by metric name.
const std::map<QString, double> kWholeValues{
    {"dbbackup_last_success_timestamp_seconds", 1798657201},
    {"dbbackup_last_attempt_timestamp_seconds", 1798743601},
    {"dbbackup_last_run_success", 0},
    {"dbbackup_last_backup_size_bytes", 1258291},
    {"dbbackup_last_duration_seconds", 42.5},
    {"dbbackup_last_verify_success_timestamp_seconds", 1798657510},
};

// The samples of the text whose labels are exactly `labels`, by metric name.
struct LabelCase {
    const char* name;
    QString server;
    QString database;
    // The label block as it has to stand in the file. The rows use raw strings, so a backslash
    // seen here is a backslash in the output.
    QString labels;
};

void PrintTo(const LabelCase& c, std::ostream* out)
{
    *out << c.name;
}

// Covers the three characters that have to be escaped in a label value: a backslash is doubled, a
// quote gets a backslash before it, and a line feed becomes a backslash and an n. Cyrillic letters
// pass unchanged.
const LabelCase kLabelCases[] = {
    {"Plain", "localhost/3050", "/var/db/sales.fdb",
        R"({server="localhost/3050",database="/var/db/sales.fdb"})"},
    {"WindowsPath", "db2", "d:\\data\\STOCK.FDB",
        R"({server="db2",database="d:\\data\\STOCK.FDB"})"},
    {"QuoteAndLineFeed", "host\"1", "/var/db/a\nb.fdb",
        R"({server="host\"1",database="/var/db/a\nb.fdb"})"},
    {"Cyrillic", "localhost", "/var/db/склад.fdb",
        R"({server="localhost",database="/var/db/склад.fdb"})"},
};

class MetricsLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MetricsLabelTest, EveryMetricHasHelpTypeAndItsValue)
{
    const LabelCase& c = GetParam();
    const QString text = metricsText(wholeState(c.server, c.database));
    // Compares whole maps, so an unexpected extra metric under these labels fails as well as a
    // missing or wrong one.
    EXPECT_EQ(samplesOf(text, c.labels), kWholeValues) << text.toStdString();
    for (const auto& [name, value] : kWholeValues) {
        // The first metric's HELP line has no line end before it, hence the second test. The space
        // after the name keeps a longer name that begins the same way from matching.
        EXPECT_TRUE(text.contains(QStringLiteral("\n# HELP %1 ").arg(name))
            || text.startsWith("# HELP " + name + " "))
            << name.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("# TYPE %1 gauge\n").arg(name)))
            << name.toStdString();
    }
    // The text format wants a line feed after the last line too.
    EXPECT_TRUE(text.endsWith(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Table, MetricsLabelTest, ::testing::ValuesIn(kLabelCases),
    [](const auto& row) { return std::string(row.param.name); });

// An alert on the age of the last good backup must fire for a database that never had one.
TEST(MetricsTest, WhatHasNotHappenedIsZeroOrLeftOut)
{
    DatabaseState state;
    state.server = QStringLiteral("localhost");
    state.database = QStringLiteral("/var/db/new.fdb");
    // The same clock time as in wholeState but in UTC, so the expected value is 10800 seconds
    // higher: 1798754401 against 1798743601.
    state.lastAttempt =
        DatabaseState::Attempt{at("2026-12-31T22:00:01Z"), Operation::Backup, false, {}};
    // The two success times are 0 rather than absent: an age computed from 0 is huge and trips an
    // alert, while a missing series would give the alert nothing to compare. Size and duration are
    // left out, since a 0 there would read as a measurement.
    const std::map<QString, double> expected{
        {"dbbackup_last_success_timestamp_seconds", 0},
        {"dbbackup_last_attempt_timestamp_seconds", 1798754401},
        {"dbbackup_last_run_success", 0},
        {"dbbackup_last_verify_success_timestamp_seconds", 0},
    };
    EXPECT_EQ(samplesOf(metricsText(state), R"({server="localhost",database="/var/db/new.fdb"})"),
        expected);

    // A success whose size is not known: only the size sample is missing, and the duration still
    // appears.
    state.lastSuccess = DatabaseState::Success{
        at("2026-12-30T22:00:01Z"), QStringLiteral("x.gbk"), std::nullopt, 3};
    const auto samples =
        samplesOf(metricsText(state), R"({server="localhost",database="/var/db/new.fdb"})");
    EXPECT_EQ(samples.count("dbbackup_last_backup_size_bytes"), 0u);
    EXPECT_EQ(samples.at("dbbackup_last_duration_seconds"), 3);
}

TEST(MetricsTest, PromtoolAcceptsTheFileAndRejectsABrokenOne)
{
    const auto promtool = program("promtool");
    // GTEST_FAIL returns from the test, so the empty optional is not dereferenced below. A missing
    // tool is a failure and not a skip, so the check cannot drop out unnoticed.
    if (!promtool)
        GTEST_FAIL()
            << "promtool is not installed (Debian package prometheus; scripts/deps installs it)";
    const auto check = [&](const QByteArray& text) {
        QProcess process;
        process.start(*promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        process.write(text);
        // promtool reads its input to the end; without this it would go on waiting for more.
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return std::pair(process.exitCode(), process.readAll());
    };
    for (const LabelCase& c : kLabelCases) {
        const auto [status, output] = check(metricsText(wholeState(c.server, c.database)).toUtf8());
        EXPECT_EQ(status, 0) << c.name << ": " << output.toStdString();
        EXPECT_EQ(output, QByteArray()) << c.name;
    }
    // A state with nothing filled in has to give a valid file as well.
    DatabaseState empty;
    EXPECT_EQ(check(metricsText(empty).toUtf8()).first, 0);
    // The quote left bare, as a writer that did not escape would leave it.
    const auto [status, output] =
        check(metricsText(wholeState("host\"1", "/x")).replace("\\\"", "\"").toUtf8());
    // Proves that the zero statuses above mean something: the same tool does refuse a label whose
    // quote ends the value too early.
    EXPECT_NE(status, 0) << output.toStdString();
}

TEST(MetricsTest, TheNodeExporterServesTheValuesWithoutAScrapeError)
{
    const auto exporter = program("prometheus-node-exporter");
    if (!exporter)
        GTEST_FAIL() << "prometheus-node-exporter is not installed (Debian package "
                        "prometheus-node-exporter; scripts/deps installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const DatabaseState sales =
        wholeState(QStringLiteral("localhost/3050"), QStringLiteral("/var/db/sales.fdb"));
    // Has both backslashes and quotes in the name, so the escaping goes through the exporter's own
    // parser and back.
    DatabaseState stock =
        wholeState(QStringLiteral("db2"), QStringLiteral("d:\\data\\\"STOCK\".FDB"));
    stock.lastAttempt->succeeded = true;
    writeMetricsFile(folder.path(), sales);
    // Both go into one folder, and the values of both are looked for below, so the second write
    // must not replace the file of the first.
    writeMetricsFile(folder.path(), stock);

    NodeExporter node(*exporter, folder.path());
    const QString page = node.scrape();
    ASSERT_FALSE(page.isEmpty()) << node.output().toStdString();
    // The exporter puts the labels in the order of their names.
    EXPECT_EQ(
        samplesOf(page, R"({database="/var/db/sales.fdb",server="localhost/3050"})"), kWholeValues)
        << page.toStdString();
    // Only the outcome of the last attempt was changed for this database, so only this value
    // differs.
    std::map<QString, double> stockValues = kWholeValues;
    stockValues["dbbackup_last_run_success"] = 1;
    EXPECT_EQ(samplesOf(page, R"({database="d:\\data\\\"STOCK\".FDB",server="db2"})"), stockValues)
        << page.toStdString();
    // The line end in front keeps the search to a sample line; the HELP and TYPE lines carry the
    // same name.
    EXPECT_TRUE(page.contains(QStringLiteral("\nnode_textfile_scrape_error 0\n")))
        << page.toStdString();
    // The exporter names the files it has read, which ties the page to the path that
    // metricsFilePath gives.
    EXPECT_TRUE(page.contains(QFileInfo(metricsFilePath(folder.path(), sales)).fileName()));

    // The same exporter says so of a file it cannot read.
    ASSERT_TRUE(writeContent(folder.filePath(QStringLiteral("broken.prom")),
        "dbbackup_last_run_success{server=\"x} 1\n"));
    // Has to come last: the broken file stays in the folder and sets the error for the scrapes
    // that follow. It also shows that the 0 above was a real answer.
    EXPECT_TRUE(node.scrape().contains(QStringLiteral("\nnode_textfile_scrape_error 1\n")));
}

} // namespace
