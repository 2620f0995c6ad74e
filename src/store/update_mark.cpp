/*
 * Records in a file beside an index which record each writer is changing, so that an interrupted
 * update can be found later. set claims a slot on first use and keeps its lock until close. survey
 * tries the lock of each marked slot: if it is refused the owner is alive, otherwise the mark was
 * left behind. The caller repairs what survey reports and only then passes it to clearLeft, since
 * clearing erases the record numbers.
 */
#include "store/update_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/shared_folder.h"

namespace store {

namespace {

constexpr char kMagic[16] = {'K', 'O', 'R', 'V', 'I', 'N',  'E',  ' ',
                             'M', 'A', 'R', 'K', 'S', '\0', '\0', '\1'};
constexpr std::uint64_t kHeader = sizeof kMagic;
constexpr std::uint64_t kSlotSize = 8;        // state (4), record number (4)
// The slots end at 16 + 65536 * 8 = 524304, so the lock bytes lie beyond the data of any slot.
constexpr std::uint64_t kLockBase = 1000000;  // slot k is held by a lock on byte kLockBase + k
constexpr std::size_t kMaxSlots = 65536;

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void UpdateMark::open(const std::string& indexPath) {
    close();
    m_path = pathFor(indexPath);
}

void UpdateMark::close() {
    // A slot still marked stays so in the file: the next opener repairs what it covers.
    m_file.close();
    m_claimed = false;
    m_state = State::Clean;
    m_recno = 0;
}

bool UpdateMark::openFile(bool create) {
    if (m_file.isOpen())
        return true;
    // Asked before opening, since afterwards a new file looks like an old one; only a new one gets
    // its mode settled.
    const bool exists = ::access(m_path.c_str(), F_OK) == 0;
    if (!create && !exists)
        return false;
    m_file.open(m_path, create ? OsFile::Open::CreateNoTruncate : OsFile::Open::ReadWrite);
    if (!exists)
        settleMode(m_file, m_path);
    return true;
}

UpdateMark::Survey UpdateMark::survey() {
    Survey s;
    if (!openFile(false))
        return s;
    const std::uint64_t size = m_file.size();
    if (size < kHeader)
        return s;
    // An incomplete slot at the end is left out: 36 bytes give (36 - 16) / 8 = 2 slots.
    const std::size_t count = std::min<std::size_t>((size - kHeader) / kSlotSize, kMaxSlots);
    std::vector<unsigned char> slots(count * kSlotSize);
    m_file.readExact(kHeader, slots.data(), slots.size());
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned char* p = &slots[k * kSlotSize];
        const std::uint32_t state = le32(p);
        // Our own slot is passed over, so its lock is not taken and released here.
        if (state == 0 || (m_claimed && k == m_slot))
            continue;
        // Does not wait. Getting the lock is only the proof that no owner lives, so it is given
        // back at once.
        if (!m_file.lockRange(kLockBase + k, 1, OsFile::Lock::Exclusive, false)) {
            s.othersWriting = true;  // its owner is still at work
            continue;
        }
        m_file.unlockRange(kLockBase + k, 1);
        s.left.push_back({state == 2 ? State::Appended : State::Changing, le32(p + 4)});
        s.slots.push_back(k);
    }
    return s;
}

void UpdateMark::clearLeft(const Survey& s) {
    for (std::size_t k : s.slots)
        writeSlot(k, State::Clean, 0);
}

// Takes the first slot that no live writer holds and no dead writer left marked.
void UpdateMark::claim() {
    openFile(true);
    if (m_file.size() < kHeader)
        m_file.write(0, kMagic, sizeof kMagic);
    for (std::size_t k = 0; k < kMaxSlots; ++k) {
        if (!m_file.lockRange(kLockBase + k, 1, OsFile::Lock::Exclusive, false))
            continue;
        // Starts as zeros, so a slot past the end of the file reads as clean.
        unsigned char p[kSlotSize] = {};
        m_file.readSome(kHeader + k * kSlotSize, p, sizeof p);
        // Skipped, as using it would overwrite a mark not yet repaired.
        if (le32(p) != 0) {
            m_file.unlockRange(kLockBase + k, 1);
            continue;
        }
        m_slot = k;
        m_claimed = true;
        return;
    }
    m_file.fail("no free update mark");
}

void UpdateMark::writeSlot(std::size_t slot, State state, RecNo recno) {
    unsigned char p[kSlotSize] = {};
    put32(p, static_cast<std::uint32_t>(state));
    put32(p + 4, recno);
    m_file.write(kHeader + slot * kSlotSize, p, sizeof p);
}

void UpdateMark::set(State state, RecNo recno) {
    if (m_state == state && m_recno == recno)
        return;
    if (!m_claimed)
        claim();
    // Written before the members change: if the write throws, the same call made again is not
    // mistaken for a repeat.
    writeSlot(m_slot, state, recno);
    m_state = state;
    m_recno = recno;
}

void UpdateMark::clear() {
    if (m_state == State::Clean)
        return;
    // The slot stays claimed and locked for the next set.
    writeSlot(m_slot, State::Clean, 0);
    m_state = State::Clean;
    m_recno = 0;
}

}  // namespace store
