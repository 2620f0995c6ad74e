#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <cstddef>

namespace platform {

// The system calls through which this layer writes its own files (the settings file, the error
// log). Each gives false or -1 with errno set, as the call does.

// open(2) for writing; with O_CREAT in flags a missing file is made with mode (before the umask).
int openForWriting(const QString& path, int flags, mode_t mode = 0644);
// All of data at offset (at the file's end for a file opened with O_APPEND, offset ignored).
bool writeAll(int fd, off_t offset, const char* data, std::size_t size);
// The written bytes on the disk (fsync): where a network share or a disk that places its blocks
// late refuses a write, this is where it says so.
bool flushToDisk(int fd);

// Gives path the bytes, whole or not at all. The new text goes into a file of its own beside it,
// which takes the old one's place once it is on the disk, with the old file's permission bits and
// group. Where no such file can be made (a folder the person may not write to) or the group cannot
// be kept, the file is rewritten where it stands, the room for a longer text taken first, and the
// old text put back when the rewrite fails. A symbolic link is followed: the file it names is the
// one written.
enum class Rewrite {
    Written,
    Unchanged,  // nothing was written: the file holds its old bytes
    Damaged,    // the rewrite in place failed and the old text could not be put back
};
Rewrite rewriteFile(const QString& path, const QByteArray& bytes);

// Test seam: while one lives, the calls above meet the refusals below where a real file system
// gives them.
struct DiskFaults {
    // A folder that takes no new file (its permissions refuse it): making a file there fails with
    // EACCES, while its files can still be opened and written.
    QString folderTakingNoNewFile{};
    // Bytes the disk still takes over every write, an overwrite included (a file system that writes
    // each block anew, a share's quota): the write that would pass them puts in what fits and fails
    // with ENOSPC, as does every later one. -1: no limit.
    qint64 room = -1;
    // The error every flush to the disk gives (0: none).
    int flushError = 0;
};

class ScopedDiskFaults {
  public:
    explicit ScopedDiskFaults(DiskFaults faults);
    ~ScopedDiskFaults();
    ScopedDiskFaults(const ScopedDiskFaults&) = delete;
    ScopedDiskFaults& operator=(const ScopedDiskFaults&) = delete;

  private:
    DiskFaults m_previous;
};

}  // namespace platform
