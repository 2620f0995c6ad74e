/*
 * DbfTable keeps the layout of an open table (header length, record length, field offsets) and
 * turns record numbers into file positions with it. open() takes the open-mode lock, notes the
 * file's device and inode, then parses the header; replaceFile() repeats the last two for a new
 * file. The record count comes from the file size, so m_count and m_fileSize have to move together
 * whenever the file grows, shrinks or is exchanged. createTable() builds an empty table from the
 * same header layout that parseHeader() reads.
 */
#include "store/dbf_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "store/shared_folder.h"

namespace store {

namespace {

// At this limit makeHeader() gives 32 + 32 * 1024 + 2 = 32802 bytes, which still fits the 16-bit
// header length.
constexpr std::uint32_t kMaxFields = 1024;
constexpr int kMaxDecimals = 15;

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

// The year goes into one byte as years since 1900, so 2024 is stored as 124. tm_mon counts from 0,
// hence the 1 added to it.
void stampDate(char* p) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    p[0] = static_cast<char>(tm.tm_year & 0xFF);
    p[1] = static_cast<char>(tm.tm_mon + 1);
    p[2] = static_cast<char>(tm.tm_mday);
}

}  // namespace

// Runs before createTable() touches the disk, so a bad field list leaves no file behind. A name
// has at most 10 characters because its 11 bytes in the descriptor must end in a zero.
void DbfTable::checkFields(const std::vector<FieldDef>& fields, const std::string& path) {
    if (fields.empty() || fields.size() > kMaxFields)
        throw StoreError(path, "invalid field list");
    for (const FieldDef& f : fields) {
        if (f.name.empty() || f.name.size() > 10)
            throw StoreError(path, "invalid field name \"" + f.name + "\"");
        const bool character = f.type == FieldType::Character;
        if (f.type != FieldType::Character && f.type != FieldType::Numeric && f.type != FieldType::Date)
            throw StoreError(path, "invalid type of field " + f.name);
        // A numeric field with decimals needs room for the point and at least one digit before it:
        // width 5 allows 3 decimals, not 4.
        if (f.width < 1 || f.width > (character ? 65535 : 255) ||
            (f.type == FieldType::Date && f.width != 8) || f.decimals < 0 || f.decimals > kMaxDecimals ||
            (!character && f.decimals > 0 && f.decimals >= f.width - 1) || (character && f.decimals != 0))
            throw StoreError(path, "invalid width of field " + f.name);
    }
}

std::string DbfTable::makeHeader(const std::vector<FieldDef>& fields, RecNo count) {
    const std::size_t headerLength = 32 + 32 * fields.size() + 2;
    // The record starts with its one-byte deletion flag, so fields of widths 8 and 10 make a
    // record of 19 bytes and a header of 98.
    std::uint32_t recordLength = 1;
    for (const FieldDef& f : fields)
        recordLength += static_cast<std::uint32_t>(f.width);
    std::string h(headerLength, '\0');
    h[0] = 0x03;
    stampDate(&h[1]);
    put32(&h[4], count);
    put16(&h[8], static_cast<std::uint32_t>(headerLength));
    put16(&h[10], recordLength);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char* d = &h[32 + 32 * i];
        const FieldDef& f = fields[i];
        for (std::size_t k = 0; k < f.name.size(); ++k)
            d[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(f.name[k])));
        d[11] = static_cast<char>(f.type);
        // Character fields have no decimals, so that byte holds the high part of the width: 300 is
        // stored as 44 and 1, and parseHeader() reads it back as 44 + 1 * 256.
        if (f.type == FieldType::Character) {
            d[16] = static_cast<char>(f.width & 0xFF);
            d[17] = static_cast<char>((f.width >> 8) & 0xFF);
        } else {
            d[16] = static_cast<char>(f.width);
            d[17] = static_cast<char>(f.decimals);
        }
    }
    h[headerLength - 2] = 0x0D;
    h[headerLength - 1] = 0x00;
    return h;
}

bool createTable(const std::string& path, const std::vector<FieldDef>& fields, bool failIfExists) {
    DbfTable::checkFields(fields, path);
    std::string bytes = DbfTable::makeHeader(fields, 0);
    bytes.push_back(0x1A);
    OsFile f;
    if (failIfExists) {
        try {
            f.open(path, OsFile::Open::CreateNew);
        } catch (const StoreError&) {
            // The failed creation does not say why, so stat decides: if something is at the path
            // the answer is false, otherwise the original error goes on to the caller.
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0)
                return false;
            throw;
        }
        if (!f.tryModeLock(true))
            f.fail("the file is in use");
        f.write(0, bytes.data(), bytes.size());
        return true;
    }
    {
        // An existing file that someone holds open is in use and is not replaced.
        OsFile old;
        struct stat st {};
        // The old file's lock is taken before the new one is written, and old stays in scope until
        // after the rename, so the check covers the whole exchange.
        if (::stat(path.c_str(), &st) == 0) {
            old.open(path);
            if (!old.tryModeLock(true))
                old.fail("the file is in use");
        }
        f.createAside(path);
        try {
            if (!f.tryModeLock(true))
                f.fail("the file is in use");
            f.write(0, bytes.data(), bytes.size());
            f.renameTo(path);
        } catch (...) {
            f.discard();
            throw;
        }
    }
    return true;
}

// Gives false only for a lock conflict; other failures throw. The lock comes before the clean-up
// and the header, so a refused opening has done neither.
bool DbfTable::open(const std::string& path, OpenMode mode) {
    close();
    m_mode = mode;
    m_file.open(path);
    if (!m_file.tryModeLock(mode == OpenMode::Exclusive)) {
        m_file.close();
        return false;
    }
    removeAbandonedAside(path);
    try {
        noteIdentity();
        parseHeader();
    } catch (...) {
        // A file whose header was refused must not stay open, or isOpen() would report a usable
        // table.
        m_file.close();
        throw;
    }
    return true;
}

void DbfTable::close() {
    m_file.close();
    m_fields.clear();
    m_offsets.clear();
    m_count = 0;
}

// Checks the lengths before using them to size or index anything, then walks the 32-byte
// descriptors up to the 0x0D mark. It fills the members as it goes, so after a throw they may be
// partly set.
void DbfTable::parseHeader() {
    const std::uint64_t size = m_file.size();
    unsigned char head[32];
    if (size < 32)
        m_file.fail("damaged table header (file too short)");
    m_file.readExact(0, head, 32);
    // Only the low three bits are compared, so 0x83 passes as well as 0x03.
    if ((head[0] & 0x07) != 0x03)
        m_file.fail("not a dBASE III table (version byte)");
    m_headerLength = le16(head + 8);
    m_recordLength = le16(head + 10);
    // The smallest header is 32 bytes, one descriptor of 32 and the end mark, 65 in all; the
    // smallest record is the flag and one byte.
    if (m_headerLength < 32 + 32 + 1 || m_headerLength > size || m_recordLength < 2)
        m_file.fail("damaged table header (lengths)");
    std::vector<unsigned char> h(m_headerLength);
    m_file.readExact(0, h.data(), h.size());
    m_fields.clear();
    m_offsets.clear();
    std::uint32_t pos = 32;
    std::uint32_t offset = 1;
    bool terminated = false;
    while (pos < m_headerLength) {
        if (h[pos] == 0x0D) {
            terminated = true;
            break;
        }
        // A descriptor cut off by the end of the header would be read past the buffer. Leaving the
        // loop here keeps terminated false, which fails below.
        if (pos + 32 > m_headerLength)
            break;
        const unsigned char* d = &h[pos];
        FieldDef f;
        for (int k = 0; k < 11 && d[k] != 0; ++k)
            f.name.push_back(static_cast<char>(d[k]));
        if (f.name.empty())
            m_file.fail("damaged table header (field name)");
        const char type = static_cast<char>(d[11]);
        int width = d[16];
        int decimals = d[17];
        switch (type) {
            case 'C':
                f.type = FieldType::Character;
                width += decimals * 256;
                decimals = 0;
                break;
            case 'N':
                f.type = FieldType::Numeric;
                break;
            case 'D':
                f.type = FieldType::Date;
                break;
            case 'L':
                f.type = static_cast<FieldType>('L');
                break;
            default:
                m_file.fail("unsupported type of field " + f.name);
        }
        // Widths and decimals that no table of these types holds; the codecs rely on them.
        const bool badWidth = width < 1 || (f.type == FieldType::Date && width != 8) ||
                              (static_cast<char>(f.type) == 'L' && width != 1);
        const bool badDecimals = f.type == FieldType::Numeric
                                     ? decimals > kMaxDecimals || (decimals > 0 && decimals > width - 2)
                                     : decimals != 0;
        if (badWidth)
            m_file.fail("damaged table header (width of field " + f.name + ")");
        if (badDecimals)
            m_file.fail("damaged table header (decimals of field " + f.name + ")");
        f.width = width;
        f.decimals = decimals;
        m_offsets.push_back(static_cast<int>(offset));
        offset += static_cast<std::uint32_t>(width);
        m_fields.push_back(std::move(f));
        pos += 32;
    }
    if (!terminated || m_fields.empty())
        m_file.fail("damaged table header (field list)");
    // offset is now 1 plus all widths. Its match with the record length guarantees that each field
    // lies inside the record: widths 8 and 10 give offsets 1 and 9 and an end of 19.
    if (offset != m_recordLength)
        m_file.fail("damaged table header (record length)");
    // The whole records the file holds, in either mode: a header count behind them (a writer that
    // ended before rewriting it) would have an append or a pack overwrite or drop a record that
    // shared readers see; one ahead of them names records that are not there.
    m_count =
        static_cast<RecNo>(std::min<std::uint64_t>((size - m_headerLength) / m_recordLength, 0xFFFFFFF0u));
    m_fileSize = size;
}

// An exclusive table keeps its count, as nobody else may append. For a shared one the division
// drops the end mark and any partial record: with a 98-byte header and 19-byte records, 156 bytes
// give 58 / 19 = 3.
RecNo DbfTable::refreshCount() {
    if (shared()) {
        const std::uint64_t size = m_file.size();
        m_fileSize = size;
        // A file cut shorter than its header would make the unsigned subtraction wrap to a huge
        // count.
        m_count = size < m_headerLength ? 0
                                        : static_cast<RecNo>(std::min<std::uint64_t>(
                                              (size - m_headerLength) / m_recordLength, 0xFFFFFFF0u));
    }
    return m_count;
}

// Copies from the mapping when the record ends within m_fileSize, and falls back to an ordinary
// read when there is no mapping or the copy fails. recno must be at least 1, since recno - 1 is
// unsigned and would wrap.
void DbfTable::read(RecNo recno, char* record) {
    const std::uint64_t at = m_headerLength + std::uint64_t{recno - 1} * m_recordLength;
    if (at + m_recordLength <= m_fileSize) {
        if (const char* map = m_file.mapped(m_fileSize)) {
            if (OsFile::copyMapped(record, map + at, m_recordLength))
                return;
        }
    }
    m_file.readExact(at, record, m_recordLength);
}

void DbfTable::prefetch(RecNo recno) {
    if (recno == 0 || recno > m_count)
        return;
    const std::uint64_t at = m_headerLength + std::uint64_t{recno - 1} * m_recordLength;
    if (at + m_recordLength > m_fileSize)
        return;
    if (const char* map = m_file.mapped(m_fileSize)) {
        // Steps by 64 bytes, the usual cache line, so that a long record is fetched whole.
        for (std::uint64_t b = 0; b < m_recordLength; b += 64)
            __builtin_prefetch(map + at + b);
    }
}

// Leaves m_count, m_fileSize and the header alone, so a new record has to go through appendAt().
void DbfTable::write(RecNo recno, const char* record) {
    m_file.writeWithin(m_headerLength + std::uint64_t{recno - 1} * m_recordLength, record, m_recordLength,
                       m_fileSize);
}

void DbfTable::appendAt(RecNo recno, const char* record) {
    std::string buf(record, m_recordLength);
    buf.push_back(0x1A);
    // The record and the new end mark go out in one write, over the old mark. For record 4 with a
    // 98-byte header and 19-byte records, 20 bytes go to offset 155 and the file ends at 175.
    m_file.write(m_headerLength + std::uint64_t{recno - 1} * m_recordLength, buf.data(), buf.size());
    m_count = recno;
    m_fileSize =
        std::max<std::uint64_t>(m_fileSize, m_headerLength + std::uint64_t{recno} * m_recordLength + 1);
    writeHeaderStamp(true);
}

// m_count and m_fileSize are set before the stamp, because writeHeaderStamp() uses both.
void DbfTable::zapRecords() {
    const char eofMark = 0x1A;
    m_file.truncate(m_headerLength);
    m_file.write(m_headerLength, &eofMark, 1);
    m_count = 0;
    m_fileSize = m_headerLength + 1;
    writeHeaderStamp(true);
}

// h is indexed like the file, so h[0] stays unset and is not written: the version byte keeps its
// value. Bytes 1 to 3 are the date, 4 to 7 the count.
void DbfTable::writeHeaderStamp(bool withCount) {
    char h[8];
    stampDate(h + 1);
    put32(h + 4, m_count);
    m_file.writeWithin(1, h + 1, withCount ? 7 : 3, m_fileSize);
}

void DbfTable::replaceFile(OsFile&& file) {
    m_file = std::move(file);
    // The new file has another inode; without noting it, requireInPlace() would refuse the next
    // write.
    noteIdentity();
    parseHeader();
}

void DbfTable::noteIdentity() {
    struct stat st {};
    if (::fstat(m_file.fd(), &st) != 0)
        m_file.failErrno("cannot read its status");
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

// Compares device and inode, not just the name, because a file renamed over the path has the same
// name but another identity.
void DbfTable::requireInPlace() const {
    const std::string& path = m_file.path();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (st.st_dev == m_device && st.st_ino == m_inode)
            return;
        m_file.fail("o arquivo foi substituído por outro enquanto estava em uso; a gravação não foi feita");
    }
    // Other errors, such as a denied permission, do not show that the file is gone, so they are
    // reported as they are.
    if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE)
        m_file.failErrno("cannot find it in its folder");
    const std::string folder = folderOf(path);
    struct stat fs {};
    if (::stat(folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode))
        throw StoreError(folder,
                         "a pasta de dados não foi encontrada: foi renomeada ou removida enquanto estava em "
                         "uso; a gravação não foi feita");
    m_file.fail("o arquivo foi removido enquanto estava em uso; a gravação não foi feita");
}

// The first byte becomes a space too, which in dBASE marks a record that is not deleted. A blank
// numeric field reads as 0 in parseNumber().
void DbfTable::blankRecord(char* record) const {
    std::memset(record, ' ', m_recordLength);
}

}  // namespace store
