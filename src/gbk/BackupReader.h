#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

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

    std::uint8_t byte();
    void skip(std::uint64_t count);
    // Where the next byte comes from, counted from the start of the file.
    std::uint64_t offset() const { return m_bufferStart + static_cast<std::uint64_t>(m_next); }
    std::uint64_t size() const { return m_size; }

private:
    void refill();

    QIODevice& m_device;
    std::uint64_t m_size;
    QByteArray m_buffer;
    qsizetype m_next = 0;
    std::uint64_t m_bufferStart = 0;
};
