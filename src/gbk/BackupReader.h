#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

class QIODevice;

// The bytes of a backup file in order, read a large buffer at a time, so that a walk through a
// file of many gigabytes neither holds it in memory nor asks the system for each byte; data that
// is skipped is not read at all. The device must be open and able to seek. Running out of bytes
// throws EndOfFile; a failed read or seek throws ReadFailed, with the device's reason.
class BackupReader {
public:
    class EndOfFile : public std::runtime_error {
    public:
        EndOfFile()
            : std::runtime_error("the file ends")
        {
        }
    };
    class ReadFailed : public std::runtime_error {
    public:
        explicit ReadFailed(const QString& reason)
            : std::runtime_error(reason.toUtf8().toStdString())
        {
        }
    };

    explicit BackupReader(QIODevice& device);

    // The walk asks for one byte at a time, tens of millions of times for a large backup: the
    // common case stays inline, in the buffer.
    std::uint8_t byte()
    {
        if (m_next == m_end)
            refill();
        return static_cast<std::uint8_t>(*m_next++);
    }
    void skip(std::uint64_t count)
    {
        if (count <= static_cast<std::uint64_t>(m_end - m_next))
            m_next += count;
        else
            seekPast(count);
    }
    // Where the next byte comes from, counted from the start of the file.
    std::uint64_t offset() const
    {
        return m_bufferStart + static_cast<std::uint64_t>(m_next - m_buffer.data());
    }
    std::uint64_t size() const { return m_size; }

private:
    void refill();
    void seekPast(std::uint64_t count);

    QIODevice& m_device;
    std::uint64_t m_size;
    // Read into again and again, never reallocated: a new block per read would cost the system a
    // mapping and its page faults each time.
    std::vector<char> m_buffer;
    const char* m_next;
    const char* m_end;
    std::uint64_t m_bufferStart = 0;
};
