/*
 * Wraps one descriptor with positioned reads and writes, shared mappings, two kinds of lock and
 * replacement by rename. Opening a file decides through decideMapping whether it may be mapped;
 * after that, reads and writes go through pread/pwrite or the mapping, and fall back to the former
 * when mapping is refused. Copies out of a mapping run under a SIGBUS handler that jumps back to
 * them, so a file cut by another program yields false instead of ending the process. The mapping
 * mode, write countdown, event recorder and lock waiter are shared by all files of the process.
 */
#include "store/os_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "store/shared_folder.h"
#include "store/types.h"

namespace store {
namespace {

std::atomic<OsFile::Mapping> g_mapping{OsFile::Mapping::AfterManyReads};
std::uint64_t g_writesLeft = 0;  // 0: no cut planned
OsFile::EventRecorder g_events;
OsFile::LockWaiter g_lockWaiter;

inline void countWrite() {
    // The zero test comes first, so an idle countdown never wraps below zero. With 1 left, the
    // next write exits before it touches the file.
    if (g_writesLeft != 0 && --g_writesLeft == 0)
        ::_exit(OsFile::kCutExitCode);
}

// File systems whose page cache is the file: ext2/3/4, XFS, Btrfs, tmpfs, ramfs, overlay, F2FS,
// ZFS, JFS, ReiserFS. Anything else (NFS, SMB/CIFS, FUSE, ...) is read and written with
// pread/pwrite only.
bool isLocalFileSystem(int fd) {
    struct statfs info {};
    // A file system that cannot be identified counts as not local, so its files are not mapped.
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53UL:      // ext2/3/4
        case 0x58465342UL:  // XFS
        case 0x9123683EUL:  // Btrfs
        case 0x01021994UL:  // tmpfs
        case 0x858458F6UL:  // ramfs
        case 0x794C7630UL:  // overlay
        case 0xF2F52010UL:  // F2FS
        case 0x2FC12FC1UL:  // ZFS
        case 0x3153464AUL:  // JFS
        case 0x52654973UL:  // ReiserFS
            return true;
        default:
            return false;
    }
}

// A mapped page past the end of a file that another program cut raises SIGBUS: a copy out of a
// mapping jumps back to its caller instead; any other SIGBUS goes to the handler found before.
thread_local sigjmp_buf* volatile t_copyJump = nullptr;
struct sigaction g_previousBus {};

void onBus(int sig, siginfo_t* info, void* context) {
    // The jump target is per thread, so a fault is matched to the copy running on the thread that
    // raised it. It is cleared before jumping, because the frame it points into ends soon
    // afterwards.
    if (sigjmp_buf* jump = t_copyJump) {
        t_copyJump = nullptr;
        siglongjmp(*jump, 1);
    }
    // SA_SIGINFO tells which of the two handler forms was installed before, and so which signature
    // may be called.
    if ((g_previousBus.sa_flags & SA_SIGINFO) != 0 && g_previousBus.sa_sigaction != nullptr) {
        g_previousBus.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previousBus.sa_handler == SIG_IGN)
        return;
    if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != nullptr) {
        g_previousBus.sa_handler(sig);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

// Installs the handler once per process, before the first mapping is made, and keeps the earlier
// one for onBus to pass foreign faults to.
void catchBusErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBus;
        // SA_NODEFER leaves SIGBUS unblocked while onBus runs. The handler is left by siglongjmp
        // without restoring a signal mask, so otherwise the signal would stay blocked after the
        // first caught fault.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBus);
    });
}

}  // namespace

// After a fault, sigsetjmp returns a second time with 1 and the function reports false; part of
// the destination may already be overwritten by then. Do not call this from a readMapped callback:
// it clears the jump target that the outer call still needs.
bool OsFile::copyMapped(void* to, const void* from, std::size_t len) {
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false;
    t_copyJump = &jump;
    // The fences keep the compiler from moving the copy outside the span in which the jump target
    // is set.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, len);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copyJump = nullptr;
    return true;
}

// Same protection as copyMapped around a whole callback. A fault leaves the callback by a jump,
// without running destructors in its frames.
bool OsFile::readMapped(void (*read)(void*), void* context) {
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false;
    t_copyJump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copyJump = nullptr;
    return true;
}

// Reuses the kept mapping while it is long enough. Resetting it drops only this object's share, so
// a reader holding the old one keeps valid addresses. The mapped length usually exceeds the file,
// so readers must stay within the size they asked for. Unlike in mapping(), a failed mmap is not
// remembered and the next call tries again.
std::shared_ptr<const ReadMapping> OsFile::readMapping(std::uint64_t size) {
    if (m_readMapping != nullptr && size <= m_readMapping->length())
        return m_readMapping;
    m_readMapping.reset();
    if (m_mapFailed || m_fd < 0 || size == 0)
        return nullptr;
    // Room to grow, as for the mapping above.
    const std::uint64_t length = (size + size / 2 + (16u << 20) + 4095) & ~std::uint64_t{4095};
    catchBusErrors();
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    m_readMapping = std::make_shared<const ReadMapping>(static_cast<const char*>(p), length);
    return m_readMapping;
}

ReadMapping::~ReadMapping() {
    ::munmap(const_cast<char*>(m_data), m_length);
}

// The mode is consulted when a file is opened, so files already open keep the decision made then.
void OsFile::setMapping(Mapping mapping) {
    g_mapping = mapping;
}

void OsFile::exitAtWrite(std::uint64_t n) {
    g_writesLeft = n;
}

// Scopes nest: each one keeps the recorder it displaced and its destructor puts it back, so they
// must end in reverse order of creation.
OsFile::ScopedFileEvents::ScopedFileEvents(EventRecorder recorder)
    : m_previous(std::exchange(g_events, std::move(recorder))) {}

OsFile::ScopedFileEvents::~ScopedFileEvents() {
    g_events = std::move(m_previous);
}

OsFile::ScopedLockWaiter::ScopedLockWaiter(LockWaiter waiter)
    : m_previous(std::exchange(g_lockWaiter, std::move(waiter))) {}

OsFile::ScopedLockWaiter::~ScopedLockWaiter() {
    g_lockWaiter = std::move(m_previous);
}

// Needs m_fd to be set, since the file system is asked through it. Always starts the read count at
// its limit, so the first mapped() call already maps; otherwise counting starts from zero.
void OsFile::decideMapping() {
    m_mapFailed = g_mapping == Mapping::Never || !isLocalFileSystem(m_fd);
    m_readsUnmapped = g_mapping == Mapping::Always ? kReadsBeforeMapping : 0;
}

OsFile::~OsFile() {
    close();
}

OsFile::OsFile(OsFile&& other) noexcept
    : m_fd(other.m_fd),
      m_path(std::move(other.m_path)),
      m_map(other.m_map),
      m_mapLength(other.m_mapLength),
      m_mapFailed(other.m_mapFailed),
      m_readsUnmapped(other.m_readsUnmapped),
      m_readMapping(std::move(other.m_readMapping)) {
    // The source gives up descriptor and mapping, so its destructor neither closes nor unmaps what
    // now belongs here.
    other.m_fd = -1;
    other.m_map = nullptr;
    other.m_mapLength = 0;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
    if (this != &other) {
        // Releases the file held so far, which would leak once its members are overwritten. The
        // self-assignment test above keeps this from closing the very file being moved.
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_map = other.m_map;
        m_mapLength = other.m_mapLength;
        m_mapFailed = other.m_mapFailed;
        m_readsUnmapped = other.m_readsUnmapped;
        m_readMapping = std::move(other.m_readMapping);
        other.m_fd = -1;
        other.m_map = nullptr;
        other.m_mapLength = 0;
    }
    return *this;
}

void OsFile::unmap() {
    if (m_map != nullptr)
        ::munmap(m_map, m_mapLength);
    m_map = nullptr;
    m_mapLength = 0;
}

// Reads go through pread until the file has been read often (a scan): a fresh mapping of a large
// file costs a page fault for every page a few reads touch.
const char* OsFile::mapped(std::uint64_t size) {
    // The first 4096 calls return null and the next one maps. If a write has already created the
    // mapping, reads use it at once, whatever the count.
    if (m_map == nullptr && m_readsUnmapped < kReadsBeforeMapping) {
        ++m_readsUnmapped;
        return nullptr;
    }
    return mapping(size);
}

// Returns the current mapping if it covers `size`, otherwise replaces it, which invalidates
// pointers handed out earlier. For a size of 1 MiB the length is 1 MiB + 0.5 MiB + 16 MiB, rounded
// up to a 4096-byte page: 17.5 MiB. The file can then grow that far without being mapped again.
char* OsFile::mapping(std::uint64_t size) {
    if (size <= m_mapLength)
        return static_cast<char*>(m_map);
    if (m_mapFailed || m_fd < 0 || size == 0)
        return nullptr;
    unmap();
    // Room to grow: bytes past the end of the file are never touched, only reserved.
    const std::uint64_t length = (size + size / 2 + (16u << 20) + 4095) & ~std::uint64_t{4095};
    catchBusErrors();
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED) {
        // Remembered until the file is closed, so later calls go straight to pread and pwrite.
        m_mapFailed = true;
        return nullptr;
    }
    m_map = p;
    m_mapLength = length;
    return static_cast<char*>(m_map);
}

void OsFile::fail(const std::string& cause) const {
    throw StoreError(m_path, cause);
}

void OsFile::failErrno(const std::string& what) const {
    failWhenRefused(m_path, what);
    const int err = errno;
    throw StoreError(m_path, what + ": " + std::strerror(err));
}

void OsFile::open(const std::string& path, Open how) {
    close();
    // Set before the attempt, so that a failure names this file.
    m_path = path;
    int flags = O_RDWR | O_CLOEXEC;
    if (how == Open::CreateNew)
        flags |= O_CREAT | O_EXCL;
    if (how == Open::CreateTruncate)
        flags |= O_CREAT | O_TRUNC;
    if (how == Open::CreateNoTruncate)
        flags |= O_CREAT;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        failErrno(how == Open::ReadWrite ? "cannot open" : "cannot create");
    m_fd = fd;
    decideMapping();
}

void OsFile::createAside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // Leftovers go first, before this call creates a file of its own beside `path`.
    removeAbandonedAside(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        // For path "a.db", process 120 and a count of 0 the name is "a.db.120.0.tmp". The count
        // separates files of one process, and O_EXCL refuses a name that exists, which leads to
        // another attempt with the next count.
        std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", static_cast<int>(::getpid()), counter++);
        const std::string aside = path + suffix;
        const int fd = ::open(aside.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            if (!holdAside(fd, aside)) {
                ::close(fd);
                continue;
            }
            // The file held before is let go only once the new one is open and locked.
            close();
            m_fd = fd;
            m_path = aside;
            decideMapping();
            return;
        }
        if (errno != EEXIST && errno != EINTR) {
            m_path = path;
            failErrno("cannot create a file beside it");
        }
    }
    m_path = path;
    fail("cannot create a file beside it");
}

void OsFile::close() {
    unmap();
    // Readers that still share this mapping keep it; it stays valid after the descriptor is
    // closed.
    m_readMapping.reset();
    m_mapFailed = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// The end offset rather than fstat: a stat marks the file's times as seen, which makes the
// next write stamp a fresh time on the inode.
std::uint64_t OsFile::size() const {
    // Moving the file offset disturbs nothing here, because reads and writes pass their own
    // offsets.
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0)
        failErrno("cannot read its size");
    return static_cast<std::uint64_t>(end);
}

// Continues after short reads and interruptions, so a result below `len` means that the end of the
// file was reached.
std::size_t OsFile::readSome(std::uint64_t offset, void* buf, std::size_t len) const {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < len) {
        const ssize_t r = ::pread(m_fd, p + done, len - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            failErrno("cannot read");
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void OsFile::readExact(std::uint64_t offset, void* buf, std::size_t len) const {
    if (readSome(offset, buf, len) != len)
        fail("unexpected end of file (damaged)");
}

void OsFile::write(std::uint64_t offset, const void* buf, std::size_t len) const {
    countWrite();
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < len) {
        const ssize_t r = ::pwrite(m_fd, p + done, len - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            failErrno("cannot write");
        }
        // No progress without an error is treated as a failure, or the loop would never end.
        if (r == 0)
            fail("cannot write");
        done += static_cast<std::size_t>(r);
    }
}

void OsFile::writeWithin(std::uint64_t offset, const void* buf, std::size_t len, std::uint64_t fileSize) {
    // Only ranges wholly inside the file may use the mapping: storing to pages past its end faults
    // and cannot extend it. Without a mapping, or after a fault during the copy, the whole range
    // is written with pwrite.
    if (offset + len <= fileSize) {
        if (char* map = mapping(fileSize)) {
            countWrite();
            if (copyMapped(map + offset, buf, len))
                return;
        }
    }
    write(offset, buf, len);
}

void OsFile::truncate(std::uint64_t size) const {
    countWrite();
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        failErrno("cannot truncate");
}

void OsFile::sync() const {
    if (::fdatasync(m_fd) != 0)
        failErrno("cannot flush to disk");
    // Reached only after the flush succeeded, so a recorder never hears of a failed sync.
    if (g_events)
        g_events(Event::Sync, m_path);
}

bool OsFile::tryModeLock(bool exclusive) const {
    for (;;) {
        if (::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return false;
        failErrno("cannot take the open-mode lock");
    }
}

bool OsFile::lockRange(std::uint64_t start, std::uint64_t len, Lock kind, bool wait) const {
    struct flock fl {};
    fl.l_type = kind == Lock::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(len);
    // Open-file-description locks require a zero pid; the kernel rejects the request otherwise.
    fl.l_pid = 0;
    const auto attempt = [&](bool block) {
        for (;;) {
            if (::fcntl(m_fd, block ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
                return true;
            if (errno == EINTR)
                continue;
            // Either error means that another holder conflicts, which is an answer for a single
            // attempt rather than a failure.
            if (!block && (errno == EAGAIN || errno == EACCES))
                return false;
            failErrno("cannot lock");
        }
    };
    if (!wait || !g_lockWaiter)
        return attempt(wait);
    // Tried once before the waiter is involved, so an uncontended lock never calls it.
    if (attempt(false))
        return true;
    // A copy: the waiter may end a scope that replaces it.
    const LockWaiter waiter = g_lockWaiter;
    bool held = false;
    // Once an attempt has succeeded, further calls answer true without asking the kernel again.
    waiter([&] { return held = held || attempt(false); });
    if (!held)
        fail("lock wait ended without the lock");
    return true;
}

void OsFile::unlockRange(std::uint64_t start, std::uint64_t len) const {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(len);
    fl.l_pid = 0;
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            failErrno("cannot unlock");
    }
}

// The writer's open-mode lock marks a file written aside as in use until it is renamed or
// discarded; one that an opening found abandoned (and removes, or removed) in between is made anew.
// Where the lock is not to be had at all, the writer's own open-mode lock fails as before.
bool OsFile::holdAside(int fd, const std::string& aside) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            return true;
    }
    // The lock may have been won on a file whose name was removed between creation and locking.
    // Comparing device and inode of the descriptor with those of the name shows whether the name
    // still leads to the locked file.
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(aside.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

void OsFile::renameTo(const std::string& target) {
    // Done before the rename, so the file does not appear under the target name with its mode
    // still unsettled.
    settleMode(*this, target);
    if (g_events)
        g_events(Event::Rename, m_path);
    if (::rename(m_path.c_str(), target.c_str()) != 0) {
        failWhenRefused(target, "cannot replace");
        const int err = errno;
        throw StoreError(target, std::string("cannot replace: ") + std::strerror(err));
    }
    // Changed only after success; the descriptor and its locks stay with the same file throughout.
    m_path = target;
}

void OsFile::discard() {
    // The path outlives close(), so this test keeps a closed object from deleting whatever file
    // now has that name. Unlinking comes before closing, which would release the lock while the
    // name still existed.
    if (m_fd >= 0) {
        ::unlink(m_path.c_str());
        close();
    }
}

}  // namespace store
