#pragma once

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <string>

// A backup file put together here byte by byte, the way Firebird's gbak writes one
// (src/burp/mvol.cpp write_header, src/burp/backup.epp put_*), for tests that need a file of a
// shape no server at hand writes. It is no backup a server made: tests that need one make it
// with the test server.
class BackupBytes {
public:
    // The header: rec_burp, the format, compression and transportable flags as gbak writes
    // them, block size, volume 1, database name and date, the extra header attributes given
    // whole, att_end.
    explicit BackupBytes(int format = 10, bool compressed = true, bool transportable = false,
        const std::string& extraHeader = {})
        : m_compressed(compressed)
        , m_transportable(transportable)
    {
        byte(0);
        number(2, format);
        if (compressed)
            number(4, 1);
        if (transportable)
            number(5, 1);
        number(6, 32768);
        number(8, 1);
        text(7, "/data/base.fdb");
        text(1, "Tue Dec 29 10:00:00 2026");
        bytes(extraHeader);
        byte(0);
    }

    // The smallest backup a restore reads to its end: the database records and rec_end.
    static QByteArray smallestWhole(int format = 10)
    {
        return BackupBytes(format)
            .record(14)
            .number(14, 3)
            .number(5, 4096)
            .end()
            .record(1)
            .end()
            .file();
    }

    BackupBytes& byte(std::uint8_t value)
    {
        m_bytes.append(static_cast<char>(value));
        return *this;
    }
    BackupBytes& bytes(const std::string& value)
    {
        m_bytes.append(value.data(), static_cast<qsizetype>(value.size()));
        return *this;
    }
    BackupBytes& record(std::uint8_t type) { return byte(type); }
    // att_end
    BackupBytes& end() { return byte(0); }
    // put_text: a one-byte length.
    BackupBytes& text(std::uint8_t attribute, const std::string& value)
    {
        return byte(attribute).byte(static_cast<std::uint8_t>(value.size())).bytes(value);
    }
    // put_int32: four bytes, low byte first.
    BackupBytes& number(std::uint8_t attribute, std::int32_t value)
    {
        byte(attribute).byte(4);
        return littleEndian(static_cast<std::uint32_t>(value), 4);
    }
    // put_blr_blob: the length as a number, then the bytes.
    BackupBytes& blob(std::uint8_t attribute, const std::string& value)
    {
        return number(attribute, static_cast<std::int32_t>(value.size())).bytes(value);
    }
    // put_source_blob: the length counts each segment's terminating zero.
    BackupBytes& sourceBlob(std::uint8_t attribute, std::initializer_list<std::string> segments)
    {
        std::size_t length = 0;
        for (const std::string& segment : segments)
            length += segment.size() + 1;
        number(attribute, static_cast<std::int32_t>(length));
        for (const std::string& segment : segments)
            bytes(segment).byte(0);
        return *this;
    }
    // put_message of a text longer than 255 bytes: a two-byte length.
    BackupBytes& longText(std::uint8_t attribute, const std::string& value)
    {
        byte(attribute);
        return littleEndian(static_cast<std::uint32_t>(value.size()), 2).bytes(value);
    }
    // put_boolean: a one-byte length; the first Firebird 4 builds wrote the flag alone.
    BackupBytes& flag(std::uint8_t attribute, bool value, bool withLength = true)
    {
        byte(attribute);
        if (withLength)
            byte(1);
        return byte(value ? 1 : 0);
    }

    // rec_data of one row given whole (its transportable image when the header says so);
    // compressed when the header says so, in literal runs of at most 127 bytes and runs of one
    // repeated byte, as gbak's compress() writes them.
    BackupBytes& row(const std::string& image)
    {
        record(6).number(1, static_cast<std::int32_t>(image.size()));
        if (m_transportable)
            number(17, static_cast<std::int32_t>(image.size()));
        byte(2);
        if (!m_compressed)
            return bytes(image);
        for (std::size_t at = 0; at < image.size();) {
            std::size_t same = 1;
            while (at + same < image.size() && same < 127 && image[at + same] == image[at])
                ++same;
            if (same >= 3) {
                byte(static_cast<std::uint8_t>(-static_cast<int>(same)))
                    .byte(static_cast<std::uint8_t>(image[at]));
                at += same;
                continue;
            }
            const std::string run = image.substr(at, 127);
            std::size_t literal = 1;
            while (literal < run.size()
                && !(literal + 2 < run.size() && run[literal] == run[literal + 1]
                    && run[literal] == run[literal + 2]))
                ++literal;
            byte(static_cast<std::uint8_t>(literal)).bytes(run.substr(0, literal));
            at += literal;
        }
        return *this;
    }
    // rec_blob of one field with its segments, as put_blob writes it.
    BackupBytes& blobRecord(std::int32_t field, std::initializer_list<std::string> segments)
    {
        record(7)
            .number(3, field)
            .number(6, 255)
            .number(5, static_cast<std::int32_t>(segments.size()))
            .number(4, 0);
        byte(7);
        for (const std::string& segment : segments)
            littleEndian(static_cast<std::uint32_t>(segment.size()), 2).bytes(segment);
        return *this;
    }
    // rec_array of one field of one dimension, as put_array writes it; a transportable one
    // carries its slice's XDR length as well, the same here.
    BackupBytes& arrayRecord(std::int32_t field, const std::string& slice)
    {
        record(23).number(3, field).number(14, 1).number(15, 1).number(16, 3).byte(7);
        littleEndian(static_cast<std::uint32_t>(slice.size()), 4);
        if (m_transportable)
            byte(18).littleEndian(static_cast<std::uint32_t>(slice.size()), 4);
        return bytes(slice);
    }

    // What has been put so far.
    QByteArray bytesSoFar() const { return m_bytes; }
    // rec_end, then zeros up to the next 512-byte block, as the last write rounds up.
    QByteArray file() const
    {
        QByteArray whole = m_bytes;
        whole.append(char(10));
        whole.append(QByteArray((512 - whole.size() % 512) % 512, '\0'));
        return whole;
    }

private:
    BackupBytes& littleEndian(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }

    QByteArray m_bytes;
    bool m_compressed;
    bool m_transportable;
};
