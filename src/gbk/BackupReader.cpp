#include "gbk/BackupReader.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr std::uint64_t kBufferSize = 1 << 20;

} // namespace

BackupReader::BackupReader(QIODevice& device)
    : m_device(device)
    , m_size(static_cast<std::uint64_t>(device.size()))
{
}

std::uint8_t BackupReader::byte()
{
    if (m_next >= m_buffer.size())
        refill();
    return static_cast<std::uint8_t>(m_buffer[m_next++]);
}

void BackupReader::skip(std::uint64_t count)
{
    const auto buffered = static_cast<std::uint64_t>(m_buffer.size() - m_next);
    if (count <= buffered) {
        m_next += static_cast<qsizetype>(count);
        return;
    }
    const std::uint64_t target = offset() + count;
    if (target > m_size)
        throw EndOfFile();
    if (!m_device.seek(static_cast<qint64>(target)))
        throw ReadFailed(m_device.errorString());
    m_buffer.clear();
    m_next = 0;
    m_bufferStart = target;
}

void BackupReader::refill()
{
    m_bufferStart += static_cast<std::uint64_t>(m_buffer.size());
    m_next = 0;
    const std::uint64_t left = m_size > m_bufferStart ? m_size - m_bufferStart : 0;
    m_buffer = m_device.read(static_cast<qint64>(std::min<std::uint64_t>(kBufferSize, left)));
    if (m_buffer.isEmpty()) {
        if (m_device.atEnd() || m_bufferStart >= m_size)
            throw EndOfFile();
        throw ReadFailed(m_device.errorString());
    }
}
