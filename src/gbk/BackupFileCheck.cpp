/*
 * Walks a backup's header and records byte by byte and turns the outcome into a verdict,
 * collecting the names of tables, views and indexes on the way. checkBackupFile opens the file and
 * hands it to checkBackup, which turns away what it cannot walk and then runs a BackupWalk over a
 * BackupReader. The header comes first, because the format number and the compressed and
 * transportable flags it sets decide how later rows, arrays and exceptions are read. Records carry
 * no total length, so each value must be consumed exactly: one byte too many or too few and the
 * next record type is read from the wrong place. Problems travel as exceptions up to checkBackup,
 * while the walk keeps the format and contents gathered so far.
 */
#include "gbk/BackupFileCheck.h"

#include "gbk/BackupFormat.h"
#include "gbk/BackupReader.h"

#include <QFile>

#include <stdexcept>
#include <string>
#include <utility>

using namespace backup_format;

namespace {

// Both bounds are inclusive. A header without a format attribute leaves the format at 0, which
// falls below the lower bound and is refused too.
constexpr int kOldestFormat = 2;
constexpr int kNewestFormat = 11;

// What ends a walk before the end record, other than the file's own end, with the reason the
// verdict gives. They never leave this file: checkBackup turns each into its verdict.
class Damage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Kept apart from Damage because the file may be perfectly good: it ends as CannotJudge, where
// Damage ends as Damaged.
class Unjudgeable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Callers pass offset() - 1, since the offending byte has already been read and the offset stands
// just past it.
std::string at(std::uint64_t offset)
{
    return " at byte " + std::to_string(offset);
}

// The header and the records, read the way a restore reads them (src/burp/mvol.cpp, read_header;
// src/burp/restore.epp, restore and the get_ functions it calls).
class BackupWalk {
public:
    // Only a reference is kept, so the reader must outlive the walk.
    explicit BackupWalk(BackupReader& reader)
        : m_in(reader)
    {
    }

    int format() const { return m_format; }
    // What the records read so far name.
    BackupContents& contents() { return m_contents; }

    // Returns the offset just past the end record.
    std::uint64_t walk()
    {
        // Must run before any record is read: it sets the format and the flags that data(),
        // array() and exception() depend on.
        readHeader();
        std::uint8_t record = m_in.byte();
        // This record is optional; when it is absent, the byte just read must already be the
        // database record.
        if (record == kRecPhysicalDb) {
            attributes(kRecPhysicalDb);
            record = m_in.byte();
        }
        if (record != kRecDatabase)
            throw Damage{"no database record after the header" + at(m_in.offset() - 1)};
        attributes(kRecDatabase);
        // The end record is a single byte with no attributes, so the offset returned right after
        // it is the length of the backup proper.
        while ((record = m_in.byte()) != kRecEnd)
            topLevelRecord(record);
        return m_in.offset();
    }

private:
    void readHeader()
    {
        if (m_in.byte() != kRecBurp)
            throw Damage{"the file does not begin with a backup header"};
        // These are only noted in the loop and judged after it, so the order of the header's
        // attributes does not matter and the verdict can still give the format number of a file
        // that is refused.
        bool encrypted = false;
        bool zipped = false;
        // A header that names no volume counts as the first one.
        long volume = 1;
        for (std::uint8_t attribute = m_in.byte(); attribute != kAttEnd; attribute = m_in.byte()) {
            switch (attribute) {
            case kAttBackupFormat:
                m_format = static_cast<int>(headerNumber());
                break;
            case kAttBackupCompress:
                m_compressed = headerNumber() != 0;
                break;
            case kAttBackupTransportable:
                m_transportable = headerNumber() != 0;
                break;
            case kAttBackupVolume:
                volume = headerNumber();
                break;
            case kAttBackupZip:
                zipped = headerNumber() != 0;
                break;
            case kAttBackupKeyname:
            case kAttBackupHash:
            case kAttBackupCrypt:
                // The presence of any of these three attributes is enough; the value is passed
                // over unread.
                encrypted = true;
                text();
                break;
            default:
                text();
                break;
            }
        }
        // The first reason that applies wins: a backup both zipped and encrypted is reported as
        // compressed.
        if (m_format < kOldestFormat || m_format > kNewestFormat)
            throw Unjudgeable{
                "backup format " + std::to_string(m_format) + " is not one this check reads"};
        if (zipped)
            throw Unjudgeable{"the backup is compressed (gbak -zip)"};
        if (encrypted)
            throw Unjudgeable{"the backup is encrypted (gbak -crypt)"};
        if (volume != 1)
            throw Unjudgeable{
                "the file is volume " + std::to_string(volume) + " of a multi-volume backup"};
    }

    void topLevelRecord(std::uint8_t record)
    {
        // Records made of attributes alone share one branch; those that own further records or
        // rows have their own method. An unknown type has to end the walk, because nothing in the
        // file says how many bytes to pass over.
        switch (record) {
        case kRecRelation:
            relation();
            break;
        case kRecRelationData:
            relationData();
            break;
        case kRecFunction:
            owningRecord(kRecFunction, kRecFunctionArg, kRecFunctionEnd);
            break;
        case kRecProcedure:
            owningRecord(kRecProcedure, kRecProcedurePrm, kRecProcedureEnd);
            break;
        case kRecException:
            exception();
            break;
        case kRecGlobalField:
        case kRecFieldDimensions:
        case kRecCharset:
        case kRecCollation:
        case kRecChkConstraint:
        case kRecRefConstraint:
        case kRecRelConstraint:
        case kRecPackage:
        case kRecTablespace:
        case kRecSystemType:
        case kRecFilter:
        case kRecGenerator:
        case kRecTrigger:
        case kRecTriggerMessage:
        case kRecUserPrivilege:
        case kRecSecurityClass:
        case kRecFiles:
        case kRecSqlRoles:
        case kRecMapping:
        case kRecDbCreator:
        case kRecPublication:
        case kRecPubTable:
            attributes(record);
            break;
        default:
            throw Damage{"unknown record type " + std::to_string(record) + at(m_in.offset() - 1)};
        }
    }

    // A table's definition and its columns. The oldest backups kept the data inside it.
    void relation()
    {
        BackupRelation relation;
        // The name is consumed here and answered with true. The view's BLR is only noticed:
        // answering false leaves its value to value(), which reads it as a Blob. Answering true
        // without reading it would make its bytes pass for attributes.
        attributes(kRecRelation, [&](std::uint8_t attribute) {
            if (attribute == kAttRelationName) {
                relation.name = readText();
                return true;
            }
            relation.view = relation.view || attribute == kAttRelationViewBlr;
            return false;
        });
        // Added before the columns are read, so a table whose definition breaks off among its
        // columns is still listed.
        m_contents.relations.push_back(std::move(relation));
        for (;;) {
            const std::uint8_t record = m_in.byte();
            switch (record) {
            case kRecRelationEnd:
                return;
            case kRecField:
                attributes(kRecField);
                break;
            case kRecView:
                attributes(kRecView);
                break;
            case kRecData:
                // What follows the data is read and dropped, as a restore does.
                data();
                return;
            default:
                throw Damage{"record type " + std::to_string(record) + " inside a table definition"
                    + at(m_in.offset() - 1)};
            }
        }
    }

    // A table's indexes, rows, generator value and old-style triggers.
    void relationData()
    {
        // Filled from the opening attributes, before any index record, so that index() can say
        // which table each index belongs to.
        std::string table;
        attributes(kRecRelationData, [&](std::uint8_t attribute) {
            if (attribute != kAttRelationName)
                return false;
            table = readText();
            return true;
        });
        std::uint8_t record = m_in.byte();
        for (;;) {
            switch (record) {
            case kRecRelationEnd:
                return;
            case kRecData:
                // data() has to read one record type too far to learn that the rows are over. That
                // type is handled next, and continue skips the read at the bottom of the loop,
                // which would lose it.
                record = data();
                continue;
            case kRecGenId:
                number();
                break;
            case kRecIndex:
                index(table);
                break;
            case kRecTrigger:
                // The separate set matters: attribute 7, for example, is a Blob in a trigger
                // record of its own but a plain text here.
                attributes(kOldTriggerSet);
                break;
            default:
                throw Damage{"record type " + std::to_string(record) + " inside a table's data"
                    + at(m_in.offset() - 1)};
            }
            record = m_in.byte();
        }
    }

    void index(const std::string& table)
    {
        BackupIndex index;
        index.table = table;
        // Both values are consumed here, hence true. With no inactive attribute the index stays
        // active; a number of zero length reads as 0 and means active as well.
        attributes(kRecIndex, [&](std::uint8_t attribute) {
            if (attribute == kAttIndexName)
                index.name = readText();
            else if (attribute == kAttIndexInactive)
                index.active = number() == 0;
            else
                return false;
            return true;
        });
        m_contents.indexes.push_back(std::move(index));
    }

    // A function or procedure, its arguments or parameters, and the record that closes them.
    void owningRecord(std::uint8_t owner, std::uint8_t part, std::uint8_t end)
    {
        // For a function the sequence is 15 with its attributes, any count of 16 with theirs, then
        // a bare 17. No parts at all is valid too.
        attributes(owner);
        std::uint8_t record;
        while ((record = m_in.byte()) == part)
            attributes(part);
        if (record != end)
            throw Damage{"record type " + std::to_string(record)
                + " where the end of a function or "
                  "procedure belongs"
                + at(m_in.offset() - 1)};
    }

    void exception()
    {
        const bool guessedMessages = m_format == 7 || m_format == 8;
        for (std::uint8_t attribute = m_in.byte(); attribute != kAttEnd; attribute = m_in.byte()) {
            // Tested before the value is read, since its length could not be relied on. In other
            // formats an unknown attribute is passed over as a text.
            if (guessedMessages && !exceptionAttributeKnown(attribute))
                throw Unjudgeable{"an exception message of a format " + std::to_string(m_format)
                    + " backup that a restore repairs by guessing" + at(m_in.offset() - 1)};
            value(kRecException, attribute);
        }
    }

    // The rows after a data record: each row, then the blobs and arrays that belong to it.
    // Returns the record that follows the last row.
    std::uint8_t data()
    {
        // On entry the data record's type byte has already been read, by the caller for the first
        // row and at the foot of this loop for later ones.
        for (;;) {
            expect(kAttDataLength, "a row's length");
            std::uint32_t length = static_cast<std::uint32_t>(number());
            if (m_transportable) {
                expect(kAttXdrLength, "a row's transportable length");
                // In a transportable backup this second length replaces the first: with 20 and
                // then 24, the row is read as 24 bytes.
                length = static_cast<std::uint32_t>(number());
            }
            expect(kAttDataData, "a row's data");
            // The length is that of the expanded row, so a compressed row cannot be skipped by it;
            // its runs have to be followed.
            if (m_compressed)
                compressedRow(length);
            else
                m_in.skip(length);
            std::uint8_t record = m_in.byte();
            while (record == kRecBlob || record == kRecArray) {
                if (record == kRecBlob)
                    blob();
                else
                    array();
                record = m_in.byte();
            }
            if (record != kRecData)
                return record;
        }
    }

    // Runs of literal bytes (a positive count) and of one repeated byte (a negative count), which
    // together must give exactly the row's length.
    void compressedRow(std::uint32_t length)
    {
        // With a length of 10, a count of 4 and four literal bytes give 4, then a count of -6 and
        // one byte to repeat give the other 6: seven bytes read for ten. A count of 0 adds nothing
        // and the loop goes on; a length of 0 reads nothing.
        std::uint64_t done = 0;
        while (done < length) {
            const auto count = static_cast<std::int8_t>(m_in.byte());
            const std::uint64_t run = count < 0 ? static_cast<std::uint64_t>(-count) : count;
            // done is below length here, so the subtraction cannot wrap around.
            if (run > length - done)
                throw Damage{"a compressed row runs past its length" + at(m_in.offset() - 1)};
            if (count > 0)
                m_in.skip(run);
            else if (count < 0)
                m_in.byte();
            done += run;
        }
    }

    void blob()
    {
        std::uint32_t segments = 0;
        // The attribute list of a blob ends at the data attribute, not at kAttEnd, and the
        // segments follow it directly.
        for (std::uint8_t attribute = m_in.byte(); attribute != kAttBlobData;
             attribute = m_in.byte()) {
            if (attribute == kAttBlobNumberSegments)
                segments = static_cast<std::uint32_t>(number());
            else
                text();
        }
        // Each segment has its own two-byte length. Without a segment count there are none, and
        // the next byte is a record type.
        for (; segments > 0; --segments)
            m_in.skip(littleEndian(2));
    }

    void array()
    {
        for (std::uint8_t attribute = m_in.byte(); attribute != kAttBlobData;
             attribute = m_in.byte())
            text();
        // This length is four bare bytes with no length byte before them, unlike number(). In a
        // transportable backup the second one is used instead.
        std::uint64_t length = littleEndian(4);
        if (m_transportable) {
            expect(kAttXdrArray, "an array's transportable length");
            length = littleEndian(4);
        }
        m_in.skip(length);
    }

    // The set is an int because kOldTriggerSet, 0x100, lies beyond a byte and so cannot clash with
    // a record code.
    void attributes(int attributeSet)
    {
        attributes(attributeSet, [](std::uint8_t) { return false; });
    }

    // The same, handing each attribute first to `take`, which reads the value of one it wants
    // and says so; the value of any other is read past.
    template <typename Take> void attributes(int attributeSet, Take take)
    {
        // `take` must consume the whole value when it returns true and nothing when it returns
        // false; otherwise the loop loses its place.
        for (std::uint8_t attribute = m_in.byte(); attribute != kAttEnd; attribute = m_in.byte()) {
            if (!take(attribute))
                value(attributeSet, attribute);
        }
    }

    void value(int attributeSet, std::uint8_t attribute)
    {
        // The set is needed as well as the code, as the same number means different things:
        // attribute 6 is a SourceBlob in a column but a Blob in an index.
        switch (valueOf(attributeSet, attribute)) {
        case Value::Text:
            text();
            break;
        case Value::Blob:
            m_in.skip(static_cast<std::uint32_t>(number()));
            break;
        case Value::SourceBlob:
            sourceBlob();
            break;
        case Value::LongText:
            m_in.skip(littleEndian(2));
            break;
        case Value::Flag:
            m_in.byte();
            break;
        }
    }

    // Zero-terminated segments, read until they fill the announced length; a length that is not
    // positive announces none.
    void sourceBlob()
    {
        // The closing zeros count towards the length. For 6, the segment "abc" and its zero take
        // 4, "x" and its zero the last 2. A segment is read up to its zero even if that carries
        // the count below zero, which is why it is signed.
        for (std::int64_t left = number(); left > 0;) {
            while (m_in.byte() != 0)
                --left;
            --left;
        }
    }

    void text() { m_in.skip(m_in.byte()); }

    std::string readText()
    {
        // The length byte sizes the string first, so names are at most 255 bytes; a length of 0
        // gives an empty name.
        std::string text(m_in.byte(), '\0');
        for (char& c : text)
            c = static_cast<char>(m_in.byte());
        return text;
    }

    // A number of a record: at most seven bytes, of which a restore reads up to four, low byte
    // first, the last one signed.
    std::int32_t number()
    {
        const std::uint8_t length = m_in.byte();
        if (length > 7)
            throw Damage{
                "a number of " + std::to_string(length) + " bytes" + at(m_in.offset() - 1)};
        return vaxInteger(length);
    }

    // The header's numbers may take eight bytes.
    long headerNumber()
    {
        const std::uint8_t length = m_in.byte();
        if (length > 8)
            throw Damage{
                "a header number of " + std::to_string(length) + " bytes" + at(m_in.offset() - 1)};
        return vaxInteger(length);
    }

    // A length of 0, or one above four, gives 0, but its bytes are still skipped to keep the
    // place. Shorter values are sign-extended: the two bytes FE FF make 0xFFFE, the sign bit
    // 0x8000 is set, the upper half is filled with ones and the result is -2. Four bytes already
    // carry their sign in the top bit.
    std::int32_t vaxInteger(std::uint8_t length)
    {
        if (length == 0 || length > 4) {
            m_in.skip(length);
            return 0;
        }
        std::uint32_t value = 0;
        for (std::uint8_t i = 0; i < length; ++i)
            value |= static_cast<std::uint32_t>(m_in.byte()) << (8 * i);
        const std::uint32_t signBit = 1u << (8 * length - 1);
        if (length < 4 && (value & signBit) != 0)
            value |= ~((signBit << 1) - 1);
        return static_cast<std::int32_t>(value);
    }

    // Unsigned and without a length byte: 34 12 gives 0x1234, which is 4660. Each byte is widened
    // before the shift, so a high fourth byte cannot turn into a sign.
    std::uint64_t littleEndian(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(m_in.byte()) << (8 * i);
        return value;
    }

    // For attributes with a fixed place, where any other code means the layout is broken; `what`
    // names the missing item in the reason.
    void expect(std::uint8_t attribute, const char* what)
    {
        if (m_in.byte() != attribute)
            throw Damage{std::string("no attribute for ") + what + at(m_in.offset() - 1)};
    }

    BackupReader& m_in;
    // Stays 0 until the header's format attribute has been read, and is then reported even when
    // the walk fails later.
    int m_format = 0;
    bool m_compressed = false;
    bool m_transportable = false;
    // Grows as records are read, so after a failed walk it holds what was named up to that point.
    BackupContents m_contents;
};

// The split backups of gbak -b with several files begin each file with a text header.
bool beginsASplitBackup(QIODevice& device)
{
    // Peeking leaves the device at its start for the walk that follows. Both headers are 18
    // characters long; a shorter file matches neither and is left to the walk.
    const QByteArray start = device.peek(18);
    return start == "InterBase/gbak,   " || start == "InterBase/gsplit, ";
}

// recordsEnd and contents keep their defaults; checkBackup fills them in after a walk.
BackupFileVerdict verdict(BackupFileVerdict::Kind kind, std::string reason, int format)
{
    BackupFileVerdict result;
    result.kind = kind;
    result.reason = std::move(reason);
    result.format = format;
    return result;
}

} // namespace

BackupFileVerdict checkBackup(QIODevice& device)
{
    using Kind = BackupFileVerdict::Kind;
    if (!device.isOpen() || device.isSequential())
        return verdict(Kind::CannotJudge, "the file cannot be read from its start", 0);
    if (beginsASplitBackup(device))
        return verdict(Kind::CannotJudge, "the file is one part of a split backup", 0);

    // The reader and the walk live outside the try block because the handlers still need the size
    // and the format, and the contents are taken after them.
    BackupReader reader(device);
    BackupWalk walk(reader);
    BackupFileVerdict result;
    try {
        const std::uint64_t end = walk.walk();
        result = verdict(Kind::Whole, {}, walk.format());
        result.recordsEnd = end;
    } catch (const BackupReader::EndOfFile&) {
        result = verdict(Kind::Cut,
            "the file ends after " + std::to_string(reader.size())
                + " bytes, before its end record",
            walk.format());
    } catch (const BackupReader::ReadFailed& failed) {
        result = verdict(
            Kind::CannotJudge, std::string("reading failed: ") + failed.what(), walk.format());
    } catch (const Damage& damage) {
        result = verdict(Kind::Damaged, damage.what(), walk.format());
    } catch (const Unjudgeable& unjudgeable) {
        result = verdict(Kind::CannotJudge, unjudgeable.what(), walk.format());
    }
    // Done for every outcome of the walk, so a cut or damaged backup still reports a partial list.
    // It comes last because the contents are moved out of the walk.
    result.contents = std::move(walk.contents());
    return result;
}

BackupFileVerdict checkBackupFile(const QString& path)
{
    // The file stays open until the check returns and is closed when this object is destroyed. A
    // failure to open becomes a verdict with the system's error text, not an exception.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return verdict(BackupFileVerdict::Kind::CannotJudge,
            "cannot open the file: " + file.errorString().toStdString(), 0);
    return checkBackup(file);
}
