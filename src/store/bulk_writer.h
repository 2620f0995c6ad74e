#pragma once

#include <cstdint>
#include <vector>

namespace store {

class OsFile;

// Writes a new file front to back in large writes. When durable, each large write is handed to
// the disk at once (so the data goes out while the next part is prepared) and finish() waits
// until all of it is on the disk.
class BulkWriter {
  public:
    static constexpr std::size_t kChunk = std::size_t{8} << 20;

    BulkWriter(OsFile& file, std::uint64_t start, bool durable);

    void append(const void* data, std::size_t len);
    // Writes `len` bytes that live in the caller's memory, in large writes, without copying them.
    void appendDirect(const void* data, std::size_t len);
    std::uint64_t end() const { return m_at + m_buf.size(); }
    // Writes what is buffered; when durable, waits until the file's data is on the disk.
    void finish();

  private:
    void write(const void* data, std::size_t len);
    void flushBuffer();

    OsFile& m_file;
    std::uint64_t m_at;
    bool m_durable;
    std::vector<char> m_buf;
};

}  // namespace store
