#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace store {

// Bytes of a file mapped read-only; unmapped when destroyed.
class ReadMapping {
  public:
    ReadMapping(const char* data, std::uint64_t length) : m_data(data), m_length(length) {}
    ~ReadMapping();
    ReadMapping(const ReadMapping&) = delete;
    ReadMapping& operator=(const ReadMapping&) = delete;

    const char* data() const { return m_data; }
    std::uint64_t length() const { return m_length; }

  private:
    const char* m_data;
    std::uint64_t m_length;
};

// A file descriptor with the reads, writes and locks the store needs. Every failure throws
// StoreError naming the file. Byte-range locks are open-file-description locks, so they belong to
// this descriptor alone.
class OsFile {
  public:
    OsFile() = default;
    ~OsFile();
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&& other) noexcept;

    enum class Open { ReadWrite, CreateNew, CreateTruncate, CreateNoTruncate };
    void open(const std::string& path, Open how = Open::ReadWrite);
    // Creates a new file beside `path` under a unique name (for writing aside), holding its
    // exclusive open-mode lock; first removes those that writers cut short left beside `path`.
    void createAside(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }
    void close();
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }

    std::uint64_t size() const;
    void readExact(std::uint64_t offset, void* buf, std::size_t len) const;
    std::size_t readSome(std::uint64_t offset, void* buf, std::size_t len) const;
    void write(std::uint64_t offset, const void* buf, std::size_t len) const;
    // Bytes that already exist (below fileSize, which the file has reached) are written through the
    // mapping, the same pages other processes read and write; the rest with pwrite.
    void writeWithin(std::uint64_t offset, const void* buf, std::size_t len, std::uint64_t fileSize);
    void truncate(std::uint64_t size) const;
    void sync() const;

    // Whole-file open-mode lock (flock), never waiting; false when another holder conflicts.
    bool tryModeLock(bool exclusive) const;

    enum class Lock { Shared, Exclusive };
    // Byte-range lock; `wait`: until granted (through the lock waiter while another holder keeps it),
    // otherwise one attempt.
    bool lockRange(std::uint64_t start, std::uint64_t len, Lock kind, bool wait) const;

    // What a lock that must wait does while another holder keeps it: attempt() tries once more and
    // tells whether the lock is now held. The waiter returns once an attempt has succeeded, or throws
    // to give the wait up (nothing is then held). Without one, the wait blocks in the kernel.
    using LockWaiter = std::function<void(const std::function<bool()>& attempt)>;
    class ScopedLockWaiter {
      public:
        explicit ScopedLockWaiter(LockWaiter waiter);
        ~ScopedLockWaiter();
        ScopedLockWaiter(const ScopedLockWaiter&) = delete;
        ScopedLockWaiter& operator=(const ScopedLockWaiter&) = delete;

      private:
        LockWaiter m_previous;
    };
    void unlockRange(std::uint64_t start, std::uint64_t len) const;

    // Renames this (aside) file over `target` and makes it the file at that path, with the
    // permission bits and group of the file it replaces (settleMode).
    void renameTo(const std::string& target);
    // Removes the file from disk and closes it (a discarded aside file).
    void discard();

    // A shared mapping covering at least the first `size` bytes, which must lie inside the
    // file; nullptr when the file cannot be mapped (callers then read). Remapping moves it.
    const char* mapped(std::uint64_t size);
    // Copies bytes out of or into the mapping; false, with nothing to trust in the copy, when the
    // bytes are no longer in the file (another program cut it), so the caller reads or writes instead.
    static bool copyMapped(void* to, const void* from, std::size_t len);
    // Runs read(context), which reads mapped bytes and owns nothing that needs destroying; false when
    // it touched bytes no longer in the file (another program cut it) and was stopped there.
    static bool readMapped(void (*read)(void*), void* context);
    // The first `size` bytes (inside the file) mapped read-only for a long read on several threads,
    // apart from the mapping above: nothing the file does moves it while a reader holds it. It is
    // kept for the next reader, which finds its pages in place, and replaced when it must grow. Null
    // when this file's reads are not mapped (network shares, mapping turned off) or mapping fails.
    std::shared_ptr<const ReadMapping> readMapping(std::uint64_t size);

    // Files are mapped only on local file systems: on network shares only reads and writes under
    // the byte-range locks keep workstations coherent. Reads use the mapping once a file has been
    // read often (scans); writes within the file use it at once. Tests force either way.
    enum class Mapping { Never, AfterManyReads, Always };
    static void setMapping(Mapping mapping);

    // Test seam: the n-th write from now (counting writes and truncations of every file) ends the
    // process with _exit(kCutExitCode) instead of writing; 0 turns it off.
    static constexpr int kCutExitCode = 86;
    static void exitAtWrite(std::uint64_t n);

    // Test seam: while a ScopedFileEvents lives, its recorder is told of every sync (once the file is
    // on disk) and every rename (before it, with the path the file is renamed from).
    enum class Event { Sync, Rename };
    using EventRecorder = std::function<void(Event, const std::string& path)>;
    class ScopedFileEvents {
      public:
        explicit ScopedFileEvents(EventRecorder recorder);
        ~ScopedFileEvents();
        ScopedFileEvents(const ScopedFileEvents&) = delete;
        ScopedFileEvents& operator=(const ScopedFileEvents&) = delete;

      private:
        EventRecorder m_previous;
    };

    [[noreturn]] void fail(const std::string& cause) const;
    [[noreturn]] void failErrno(const std::string& what) const;

  private:
    static bool holdAside(int fd, const std::string& aside);
    void unmap();
    char* mapping(std::uint64_t size);
    void decideMapping();

    int m_fd = -1;
    std::string m_path;
    void* m_map = nullptr;
    std::uint64_t m_mapLength = 0;
    bool m_mapFailed = false;
    static constexpr unsigned kReadsBeforeMapping = 4096;
    unsigned m_readsUnmapped = 0;
    std::shared_ptr<const ReadMapping> m_readMapping;
};

}  // namespace store
