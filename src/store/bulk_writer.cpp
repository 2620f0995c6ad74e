/*
 * Collects small pieces in a buffer and writes them at a running file offset. Destruction writes
 * nothing, so finish() must be called or the last partial buffer is lost.
 */
#include "store/bulk_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "store/os_file.h"

namespace store {

BulkWriter::BulkWriter(OsFile& file, std::uint64_t start, bool durable)
    : m_file(file), m_at(start), m_durable(durable) {
    m_buf.reserve(kChunk);
}

void BulkWriter::append(const void* data, std::size_t len) {
    const auto* p = static_cast<const char*>(data);
    while (len > 0) {
        // The buffer is below kChunk on entry, so each pass makes progress. With 3 MiB buffered,
        // 10 MiB more fill it with 5, which are written out, and leave 5 buffered.
        const std::size_t take = std::min(len, kChunk - m_buf.size());
        m_buf.insert(m_buf.end(), p, p + take);
        p += take;
        len -= take;
        if (m_buf.size() == kChunk)
            flushBuffer();
    }
}

void BulkWriter::appendDirect(const void* data, std::size_t len) {
    // Buffered bytes belong earlier in the file, so they must go out before the offset moves on.
    flushBuffer();
    const auto* p = static_cast<const char*>(data);
    while (len > 0) {
        const std::size_t take = std::min(len, kChunk);
        write(p, take);
        p += take;
        len -= take;
    }
}

void BulkWriter::finish() {
    flushBuffer();
    if (m_durable)
        m_file.sync();
}

void BulkWriter::flushBuffer() {
    if (m_buf.empty())
        return;
    write(m_buf.data(), m_buf.size());
    m_buf.clear();
}

void BulkWriter::write(const void* data, std::size_t len) {
    m_file.write(m_at, data, len);
    if (m_durable) {
        // Only a hint: the final sync is what makes the data durable.
        ::sync_file_range(m_file.fd(), static_cast<off_t>(m_at), static_cast<off_t>(len),
                          SYNC_FILE_RANGE_WRITE);
    }
    m_at += len;
}

}  // namespace store
