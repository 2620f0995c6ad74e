/*
 * Packing reads the old table in blocks, collects the kept records of each block as memory runs in
 * RunWriter, and sends them to the new file straight after the header's place. The header is a
 * copy of the old one with a new count, so it can only be written once the records have been
 * counted. Lock, contents, sync and rename follow in that order, and a failure on the way discards
 * the new file.
 */
#include "store/dbf_pack.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "store/bulk_writer.h"
#include "store/dbf_table.h"

namespace store {

namespace {

constexpr std::size_t kMaxRuns = 512;

// Writes runs of bytes that follow each other in the file with as few calls as possible.
class RunWriter {
  public:
    RunWriter(OsFile& file, std::uint64_t at) : m_file(file), m_at(at) {}

    // The bytes are not copied, only pointed to, so the buffer must stay unchanged until flush().
    // Records adjacent in memory share a run: with 100-byte records 1, 2 and 4 kept and 3 deleted,
    // the runs are 200 and 100 bytes.
    void add(const char* data, std::size_t len) {
        if (!m_runs.empty()) {
            iovec& last = m_runs.back();
            if (static_cast<const char*>(last.iov_base) + last.iov_len == data) {
                last.iov_len += len;
                return;
            }
        }
        if (m_runs.size() == kMaxRuns)
            flush();
        m_runs.push_back({const_cast<char*>(data), len});
    }

    void flush() {
        std::size_t first = 0;
        while (first < m_runs.size()) {
            const ssize_t r = ::pwritev(m_file.fd(), &m_runs[first], static_cast<int>(m_runs.size() - first),
                                        static_cast<off_t>(m_at));
            if (r < 0) {
                // An interrupted call wrote nothing, so the same runs go out again at the same
                // offset.
                if (errno == EINTR)
                    continue;
                m_file.failErrno("cannot write");
            }
            if (r == 0)
                m_file.fail("cannot write");
            auto done = static_cast<std::size_t>(r);
            m_at += done;
            // A write may stop partway. With runs of 200 and 100 bytes and 250 written, the first
            // run is used up and the second keeps its last 50 bytes for the next call.
            while (done > 0) {
                iovec& v = m_runs[first];
                const std::size_t take = std::min(done, v.iov_len);
                v.iov_base = static_cast<char*>(v.iov_base) + take;
                v.iov_len -= take;
                done -= take;
                if (v.iov_len == 0)
                    ++first;
            }
            // Empty runs left at the end would make pwritev return 0, which counts as a failure
            // above.
            while (first < m_runs.size() && m_runs[first].iov_len == 0)
                ++first;
        }
        m_runs.clear();
    }

    std::uint64_t at() const { return m_at; }

  private:
    OsFile& m_file;
    std::uint64_t m_at;
    std::vector<iovec> m_runs;
};

}  // namespace

OsFile writePacked(DbfTable& table, const std::function<void()>& between) {
    const RecNo count = table.count();
    const std::uint32_t rl = table.recordLength();
    const std::uint64_t headerLength = table.headerLength();
    OsFile out;
    out.createAside(table.path());
    try {
        if (!out.tryModeLock(true))
            out.fail("the file is in use");
        std::string header(headerLength, '\0');
        table.file().readExact(0, header.data(), header.size());
        const RecNo perChunk = static_cast<RecNo>(std::max<std::size_t>(1, BulkWriter::kChunk / rl));
        std::vector<char> in(std::size_t{perChunk} * rl);
        RunWriter writer(out, headerLength);
        RecNo keptCount = 0;
        for (RecNo r = 1; r <= count;) {
            const RecNo m = std::min<RecNo>(perChunk, count - r + 1);
            table.file().readExact(headerLength + std::uint64_t{r - 1} * rl, in.data(), std::size_t{m} * rl);
            const std::uint64_t from = writer.at();
            for (RecNo k = 0; k < m; ++k) {
                const char* p = in.data() + std::size_t{k} * rl;
                if (!deletedFlag(p[0])) {
                    writer.add(p, rl);
                    ++keptCount;
                }
            }
            // The runs point into the read buffer, which the next pass overwrites, so they must be
            // written first.
            writer.flush();
            // Start the disk on this part while the next one is read.
            ::sync_file_range(out.fd(), static_cast<off_t>(from), static_cast<off_t>(writer.at() - from),
                              SYNC_FILE_RANGE_WRITE);
            r += m;
            if (between)
                between();
        }
        const char eofMark = 0x1A;
        out.write(writer.at(), &eofMark, 1);
        // The count is little-endian in bytes 4 to 7: 300 kept records give 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            header[4 + static_cast<std::size_t>(i)] = static_cast<char>((keptCount >> (8 * i)) & 0xFF);
        out.write(0, header.data(), header.size());
        out.sync();
        out.renameTo(table.path());
    } catch (...) {
        out.discard();
        throw;
    }
    return out;
}

}  // namespace store
