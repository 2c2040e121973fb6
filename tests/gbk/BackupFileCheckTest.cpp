/*
 * Holds the check of backup files against real Firebird 3.0 fixtures and against files put
 * together record by record with BackupBytes. One test takes complete backups, finds where their
 * records end, and then checks every shorter copy and altered padding against that position.
 * Another gives each kind of unusable file its expected verdict and a piece of its reason. These
 * two judge bytes in memory through check; the last one goes through checkBackupFile with real
 * paths, for a file that is missing and one that is there.
 */
#include "gbk/BackupFileCheck.h"

#include "support/BackupBytes.h"
#include "support/BackupFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = BackupFileVerdict::Kind;

// Puts a readable verdict into failure messages. The switch has no default, so a compiler that
// warns about unhandled enumerators points here when a Kind is added; the "?" is for a value
// outside the enum.
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Whole:
        return "whole";
    case Kind::Cut:
        return "cut";
    case Kind::Damaged:
        return "damaged";
    case Kind::CannotJudge:
        return "cannot judge";
    }
    return "?";
}

// Firebird writes a backup in blocks of 512 bytes, the last one padded after the end record.
std::uint64_t lastBlockEnd(std::uint64_t recordsEnd)
{
    constexpr std::uint64_t kBlock = 512;
    // Rounds up to a whole block: 1000 gives 1511 / 512 = 2 blocks, so 1024, and 1024 itself stays
    // 1024.
    return (recordsEnd + kBlock - 1) / kBlock * kBlock;
}

// Built here from Firebird 4.0's writer (src/burp/backup.epp of the 4.0 branch), not made by a
// server: format 11, transportable and compressed as gbak writes by default, with the records
// that format added or changed. The sql security of a table is written once as the first 4.0
// builds wrote it (the flag alone) and once as the releases do (with its length); a function,
// procedure, trigger and package carry theirs too, and a publication is there.
QByteArray format11Backup()
{
    // Records and attributes land in the file in the order of these calls, so moving a call
    // changes the file. Each record that takes attributes is closed by end() before the next one
    // begins; records 9, 17 and 29 stand alone and close a group of records.
    BackupBytes bytes(11, true, true);
    bytes.record(14)
        .number(14, 3)
        .number(5, 8192)
        .number(8, 20000)
        .number(12, 1)
        .text(1, "/data/base.fdb")
        .end();
    bytes.record(1)
        .text(7, "SQL$364")
        .sourceBlob(10, {"a database", "of two segments"})
        .text(11, "WIN1251");
    bytes.number(16, 0).flag(19, false).end();
    bytes.record(2)
        .text(1, "D_POSITIVE")
        .number(8, 8)
        .number(10, 4)
        .blob(20, "\x05\x02\x04\x01\x4c");
    bytes.sourceBlob(36, {"CHECK (VALUE > 0)"}).blob(15, "\x05\x15\x08\x01\x4c").end();
    // Attribute 19 is the flag written alone here; attribute 20 of PETS below is the one with its
    // length.
    bytes.record(3)
        .text(1, "PEOPLE")
        .sourceBlob(13, {"people"})
        .flag(19, true, false)
        .text(12, "SYSDBA")
        .end();
    bytes.record(4).text(1, "ID").text(2, "RDB$1").number(8, 8).number(10, 4).number(22, 1).end();
    bytes.record(4)
        .text(1, "NOTE")
        .text(2, "RDB$2")
        .number(8, 261)
        .number(22, 2)
        .sourceBlob(35, {"the note"})
        .end();
    bytes.record(4)
        .text(1, "SCORES")
        .text(2, "RDB$3")
        .number(8, 8)
        .number(22, 3)
        .number(29, 1)
        .number(32, 1);
    // The first end() closes the field SCORES, and record 9 closes PEOPLE, so the three fields
    // before it belong to that table.
    bytes.number(33, 3).end().record(9);
    bytes.record(3).text(1, "PETS").flag(20, false).end().record(9);
    bytes.record(15)
        .text(1, "TWICE")
        .blob(13, "\x05\x4c")
        .sourceBlob(14, {"RETURN 2 * X;"})
        .flag(22, false)
        .end();
    // Record 16 is an argument of the function begun by record 15, and record 17 ends the
    // function. Without it the file is damaged, as a case further down shows.
    bytes.record(16).text(1, "TWICE").number(2, 0).text(11, "X").end().record(17);
    bytes.record(27)
        .text(1, "PEOPLE_COUNT")
        .blob(8, "\x05\x4c")
        .sourceBlob(7, {"BEGIN", "END"})
        .flag(19, true)
        .end();
    bytes.record(28)
        .text(1, "N")
        .number(3, 1)
        .text(4, "RDB$4")
        .blob(7, "\x05\x4c")
        .end()
        .record(29);
    // 300 characters are more than a length of one byte can state, hence longText in place of
    // text.
    bytes.record(30).text(1, "E_LONG").longText(5, std::string(300, 'm')).end();
    // Opens the data of PEOPLE. The index, rows, blob and array that follow belong to it until the
    // next record 9.
    bytes.record(8).text(1, "PEOPLE").end();
    bytes.record(5)
        .text(1, "RDB$PRIMARY1")
        .number(2, 1)
        .number(3, 0)
        .number(4, 1)
        .text(5, "ID")
        .end();
    bytes.row(std::string(4, '\x01') + std::string(200, ' ') + std::string(16, '\0'));
    // The 2 and 3 given to the blob and the array match attribute 22 of the fields NOTE and
    // SCORES.
    bytes.blobRecord(2, {"one segment", "and another"});
    bytes.arrayRecord(3, std::string(12, '\x07'));
    // The explicit size 4 keeps the zero bytes; a plain literal would end after \x02. Both rows
    // come to 220 bytes: 4 + 200 + 16 above, 4 + 216 here.
    bytes.row(std::string("\x02\x00\x00\x00", 4) + std::string(216, 'x'));
    bytes.record(9);
    bytes.record(13).text(4, "PEOPLE_BI").text(5, "PEOPLE").number(1, 1).blob(2, "\x05\x4c");
    bytes.sourceBlob(10, {"AS BEGIN END"}).flag(19, false).end();
    bytes.record(38)
        .text(1, "P_TOOLS")
        .sourceBlob(2, {"header"})
        .sourceBlob(3, {"body"})
        .flag(9, true)
        .end();
    bytes.record(40).text(1, "RDB$DEFAULT").number(3, 0).end();
    // No end record is written above: file() adds it and fills up the last block.
    return bytes.file();
}

struct WholeCase {
    const char* name;
    QByteArray bytes;
    int format;
};

TEST(BackupFileCheckTest, CompleteBackupsAreWholeToTheirEndRecordAndNoShorterCopyIs)
{
    const WholeCase cases[] = {
        {"Firebird 3.0 service backup, transportable", fixture("rich-transportable.gbk"), 10},
        {"Firebird 3.0 service backup, -nt", fixture("rich-plain.gbk"), 10},
        {"format 11 as Firebird 4.0 writes it", format11Backup(), 11},
        {"format 2, no compression", BackupBytes(2, false).record(1).end().file(), 2},
        {"format 9, rows not compressed",
            BackupBytes(9, false)
                .record(1)
                .end()
                .record(8)
                .text(1, "T")
                .end()
                .row("abc")
                .record(9)
                .file(),
            9},
    };
    for (const WholeCase& whole : cases) {
        SCOPED_TRACE(whole.name);
        const BackupFileVerdict verdict = check(whole.bytes);
        // An assertion that stops the test, since everything below relies on recordsEnd, which
        // only a whole file makes meaningful here.
        ASSERT_EQ(verdict.kind, Kind::Whole) << verdict.reason;
        EXPECT_EQ(verdict.format, whole.format);
        EXPECT_TRUE(verdict.reason.empty());
        ASSERT_GE(verdict.recordsEnd, 2u);
        // recordsEnd counts the bytes up to and including the end record, whose single byte 10
        // therefore sits at recordsEnd - 1.
        EXPECT_EQ(whole.bytes[qsizetype(verdict.recordsEnd) - 1], char(10))
            << "the end record is last";
        EXPECT_EQ(lastBlockEnd(verdict.recordsEnd), std::uint64_t(whole.bytes.size()));

        // Every copy that stops before the end record is cut. A restore reads no further than
        // the end record, so a copy that lost some or all of the padding after it is whole.
        for (qsizetype size = 0; size < whole.bytes.size(); ++size) {
            const BackupFileVerdict shorter = check(whole.bytes.left(size));
            // With recordsEnd at 1000 in a file of 1024 bytes, the copies of 0 to 999 bytes are
            // cut and those of 1000 to 1023 are whole.
            const Kind expected =
                std::uint64_t(size) < verdict.recordsEnd ? Kind::Cut : Kind::Whole;
            // Stops at the first wrong length; one mistake in the walk could otherwise report
            // thousands of sizes.
            ASSERT_EQ(shorter.kind, expected)
                << size << " bytes: " << kindName(shorter.kind) << ", " << shorter.reason;
        }

        // The padding holds whatever the write buffer held; more blocks after it change nothing.
        QByteArray stale = whole.bytes;
        // Starts right after the end record, so no byte that the check has to read is changed.
        for (qsizetype at = qsizetype(verdict.recordsEnd); at < stale.size(); ++at)
            stale[at] = char(0xa5);
        EXPECT_EQ(check(stale).kind, Kind::Whole);
        EXPECT_EQ(check(whole.bytes + QByteArray(1024, '\0')).kind, Kind::Whole);
    }
}

struct VerdictCase {
    const char* name;
    QByteArray bytes;
    // Cut means the file stops too early, Damaged that its records break the format. CannotJudge
    // is for files that may be good but that the check cannot follow, such as encrypted,
    // compressed, split or of a format it does not know.
    Kind kind;
    // A part of the expected reason, not all of it. The blank at the end of "backup format 1 "
    // keeps it from matching format 10 or 12.
    const char* reason;
};

TEST(BackupFileCheckTest, EachFileGetsItsVerdictAndReason)
{
    const QByteArray whole = fixture("rich-plain.gbk");
    // extra is raw header attributes: tag, length, value. The cases pass a size to std::string
    // where zero bytes would end the literal early, and keep "\x0c\x05" apart from "Crypt" because
    // the C would be read as one more hex digit.
    const auto header = [](const std::string& extra, int format = 11) {
        return BackupBytes(format, true, false, extra).record(1).end().file();
    };
    QByteArray volumeTwo = BackupBytes::smallestWhole();
    // Finds attribute 8 with length 4 and value 1. Two bytes on is the low byte of that value, so
    // the volume number turns from 1 into 2 and nothing else changes.
    volumeTwo[volumeTwo.indexOf(QByteArray("\x08\x04\x01\x00\x00\x00", 6)) + 2] = 2;
    QByteArray unknownRecord = whole;
    // Overwrites the end record itself, so the walk meets type 99 where it expected to finish.
    unknownRecord[qsizetype(check(whole).recordsEnd) - 1] = char(99);

    // The built files differ from a good one in a single point where they can. In "a row longer
    // than it says" the length is 3, but the packed data begins with a run of 4 bytes. In the
    // exception case the message fills all that one length byte can state, so what follows cannot
    // be told apart for sure.
    const VerdictCase cases[] = {
        {"empty", QByteArray(), Kind::Cut, "ends after 0 bytes"},
        {"cut inside the header", whole.left(40), Kind::Cut, "before its end record"},
        {"no header", QByteArray("x") + whole.mid(1), Kind::Damaged,
            "does not begin with a backup header"},
        {"format 12", BackupBytes::smallestWhole(12), Kind::CannotJudge, "backup format 12"},
        {"format 1", BackupBytes::smallestWhole(1), Kind::CannotJudge, "backup format 1 "},
        {"no format number", BackupBytes::smallestWhole(0), Kind::CannotJudge, "backup format 0"},
        {"gbak -zip", header(std::string("\x0a\x04\x01\x00\x00\x00", 6)) + QByteArray(600, 'z'),
            Kind::CannotJudge, "compressed"},
        {"gbak -crypt",
            header(std::string("\x0c\x05"
                               "Crypt",
                7)),
            Kind::CannotJudge, "encrypted"},
        {"gbak -keyname",
            header(std::string("\x09\x03"
                               "Key",
                5)),
            Kind::CannotJudge, "encrypted"},
        {"second volume", volumeTwo, Kind::CannotJudge, "volume 2"},
        {"part of a split backup", QByteArray("InterBase/gbak,   Tue Dec 29 ...") + whole,
            Kind::CannotJudge, "split backup"},
        {"an unknown record where the end record was", unknownRecord, Kind::Damaged,
            "unknown record type 99"},
        {"no database record", BackupBytes().record(3).end().file(), Kind::Damaged,
            "no database record"},
        {"a generator value outside a table",
            BackupBytes().record(1).end().record(18).number(1, 7).file(), Kind::Damaged,
            "unknown record type 18"},
        {"a row without its length",
            BackupBytes().record(1).end().record(8).end().record(6).byte(2).file(), Kind::Damaged,
            "no attribute for a row's length"},
        {"a row longer than it says",
            BackupBytes()
                .record(1)
                .end()
                .record(8)
                .end()
                .record(6)
                .number(1, 3)
                .byte(2)
                .byte(4)
                .bytes("abcd")
                .record(9)
                .file(),
            Kind::Damaged, "runs past its length"},
        {"a function without its end",
            BackupBytes().record(1).end().record(15).end().record(2).end().file(), Kind::Damaged,
            "end of a function"},
        {"a table's data with a foreign record",
            BackupBytes().record(1).end().record(8).end().record(30).end().record(9).file(),
            Kind::Damaged, "inside a table's data"},
        {"a blob length of eight bytes",
            BackupBytes().record(1).byte(6).byte(8).bytes("12345678").end().file(), Kind::Damaged,
            "number of 8 bytes"},
        {"a 2.0 exception message past 255 bytes",
            BackupBytes(7)
                .record(1)
                .end()
                .record(30)
                .text(1, "E")
                .text(2, std::string(255, 'm'))
                .byte(77)
                .bytes(std::string(200, 'm'))
                .end()
                .file(),
            Kind::CannotJudge, "guessing"},
    };
    for (const VerdictCase& file : cases) {
        SCOPED_TRACE(file.name);
        const BackupFileVerdict verdict = check(file.bytes);
        EXPECT_EQ(verdict.kind, file.kind) << kindName(verdict.kind) << ": " << verdict.reason;
        EXPECT_NE(verdict.reason.find(file.reason), std::string::npos) << verdict.reason;
    }
}

TEST(BackupFileCheckTest, AFileThatCannotBeOpenedIsLeftToTheServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder was made just now and is empty, so the name is sure to be missing.
    const BackupFileVerdict missing = checkBackupFile(dir.filePath(QStringLiteral("missing.gbk")));
    EXPECT_EQ(missing.kind, Kind::CannotJudge);
    EXPECT_NE(missing.reason.find("cannot open"), std::string::npos) << missing.reason;

    const QString path = dir.filePath(QStringLiteral("whole.gbk"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixture("rich-transportable.gbk"));
    // QFile buffers what it writes; without closing it first, the check could read a shorter file
    // and call it cut.
    file.close();
    EXPECT_EQ(checkBackupFile(path).kind, Kind::Whole);
}

} // namespace
