/*
 * Handles what the inline reads can't serve from memory: refill() loads the next block once the
 * buffer is used up, and seekPast() moves the device and leaves the buffer empty.
 */
#include "gbk/BackupReader.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

BackupReader::BackupReader(QIODevice& device)
    : m_device(device)
    , m_size(static_cast<std::uint64_t>(device.size()))
    , m_buffer(kBufferSize)
    , m_next(m_buffer.data())
    , m_end(m_buffer.data())
{
}

void BackupReader::seekPast(std::uint64_t count)
{
    const std::uint64_t target = offset() + count;
    // Landing exactly on the end is allowed; the next byte() then throws EndOfFile.
    if (target > m_size)
        throw EndOfFile();
    if (!m_device.seek(static_cast<qint64>(target)))
        throw ReadFailed(m_device.errorString());
    m_bufferStart = target;
    m_next = m_end = m_buffer.data();
}

void BackupReader::refill()
{
    // Must come before the pointers are reset, because offset() counts from m_next: after a full
    // first buffer it gives 0 + 1048576.
    m_bufferStart = offset();
    m_next = m_end = m_buffer.data();
    const std::uint64_t left = m_size > m_bufferStart ? m_size - m_bufferStart : 0;
    const qint64 wanted = static_cast<qint64>(std::min<std::uint64_t>(m_buffer.size(), left));
    const qint64 got = wanted > 0 ? m_device.read(m_buffer.data(), wanted) : 0;
    if (got <= 0) {
        if (got == 0 && (m_device.atEnd() || m_bufferStart >= m_size))
            throw EndOfFile();
        throw ReadFailed(m_device.errorString());
    }
    m_end = m_next + got;
}
