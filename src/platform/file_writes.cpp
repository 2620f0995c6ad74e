#include "platform/file_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

DiskFaults g_faults;

// A folder as the file system resolves it (cleaned, when it does not exist).
QString resolvedFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

QString folderOf(const QString& path) {
    return resolvedFolder(QFileInfo(path).absolutePath());
}

bool refusesNewFile(const QString& path) {
    return !g_faults.folderTakingNoNewFile.isEmpty() &&
           folderOf(path) == resolvedFolder(g_faults.folderTakingNoNewFile);
}

// The whole file from its start; false on a read error.
bool readAll(int fd, QByteArray& bytes) {
    bytes.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, n);
    }
}

bool closeKeepingError(int fd) {
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (closed) {
        errno = error;
    }
    return closed;
}

// For a folder that takes no new file: the file holds either its old bytes or all of the new ones,
// unless the old text cannot be put back after a failed rewrite. The room for a longer text is taken
// first, past the old end, so that a full disk stops the rewrite before anything old is overwritten.
Rewrite rewriteInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = openForWriting(path, O_RDWR);
    if (fd < 0) {
        return Rewrite::Unchanged;
    }
    QByteArray old;
    if (!readAll(fd, old)) {
        closeKeepingError(fd);
        return Rewrite::Unchanged;
    }
    const auto oldSize = static_cast<off_t>(old.size());
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > oldSize) {
        // Blanks past the last line: a reader meanwhile still sees the old keys.
        const QByteArray room(bytes.size() - old.size(), ' ');
        if (!writeAll(fd, oldSize, room.constData(), static_cast<std::size_t>(room.size())) ||
            !flushToDisk(fd)) {
            const int error = errno;
            (void)::ftruncate(fd, oldSize);
            ::close(fd);
            errno = error;
            return Rewrite::Unchanged;
        }
    }
    const bool written = writeAll(fd, 0, bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
                         (newSize >= oldSize || ::ftruncate(fd, newSize) == 0) && flushToDisk(fd);
    if (written) {
        return closeKeepingError(fd) ? Rewrite::Written : Rewrite::Unchanged;
    }
    // Put the old text back over whatever part of the new one went in.
    const int error = errno;
    const bool restored = writeAll(fd, 0, old.constData(), static_cast<std::size_t>(old.size())) &&
                          ::ftruncate(fd, oldSize) == 0 && flushToDisk(fd);
    ::close(fd);
    errno = error;
    return restored ? Rewrite::Unchanged : Rewrite::Damaged;
}

// A new file beside target, under a name of its own; -1 when none can be made.
int makeAside(const QString& target, mode_t mode, QString& aside) {
    const QString stem = target + QLatin1Char('.') + QString::number(::getpid());
    for (int n = 0; n < 100; ++n) {
        aside = stem + QLatin1Char('.') + QString::number(n) + QStringLiteral(".tmp");
        const int fd = openForWriting(aside, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The replaced file's group and permission bits on the file that replaces it.
bool keepGroupAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    // The group first: changing it may clear the set-group-ID bit.
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void flushFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

int openForWriting(const QString& path, int flags, mode_t mode) {
    const QByteArray native = QFile::encodeName(path);
    if ((flags & O_CREAT) != 0 && refusesNewFile(path)) {
        // Only a file that is already there can be opened.
        const int fd = ::open(native.constData(), (flags & ~(O_CREAT | O_EXCL)) | O_CLOEXEC);
        if (fd >= 0 && (flags & O_EXCL) != 0) {
            ::close(fd);
            errno = EEXIST;
            return -1;
        }
        if (fd < 0 && errno == ENOENT) {
            errno = EACCES;
        }
        return fd;
    }
    return ::open(native.constData(), flags | O_CLOEXEC, mode);
}

bool writeAll(int fd, off_t offset, const char* data, std::size_t size) {
    std::size_t allowed = size;
    if (g_faults.room >= 0) {
        allowed = std::min(size, static_cast<std::size_t>(g_faults.room));
    }
    std::size_t done = 0;
    bool failed = false;
    while (done < allowed) {
        const ssize_t n = offset < 0
                              ? ::write(fd, data + done, allowed - done)
                              : ::pwrite(fd, data + done, allowed - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            failed = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (g_faults.room >= 0) {
        g_faults.room -= static_cast<qint64>(done);
    }
    if (failed) {
        return false;
    }
    if (done < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

bool flushToDisk(int fd) {
    if (g_faults.flushError != 0) {
        errno = g_faults.flushError;
        return false;
    }
    for (;;) {
        if (::fsync(fd) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

Rewrite rewriteFile(const QString& path, const QByteArray& bytes) {
    QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) {
        target = path;
    }
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    QString aside;
    const int fd = makeAside(target, exists ? 0600 : 0644, aside);
    if (fd < 0) {
        return exists ? rewriteInPlace(target, bytes) : Rewrite::Unchanged;
    }
    const QByteArray asideName = QFile::encodeName(aside);
    if (exists && !keepGroupAndMode(fd, old)) {
        ::close(fd);
        ::unlink(asideName.constData());
        return rewriteInPlace(target, bytes);
    }
    bool ok = writeAll(fd, 0, bytes.constData(), static_cast<std::size_t>(bytes.size())) && flushToDisk(fd);
    ok = closeKeepingError(fd) && ok;
    if (!ok || ::rename(asideName.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(asideName.constData());
        errno = error;
        return Rewrite::Unchanged;
    }
    flushFolder(target);
    return Rewrite::Written;
}

ScopedDiskFaults::ScopedDiskFaults(DiskFaults faults) : m_previous(std::move(g_faults)) {
    g_faults = std::move(faults);
}

ScopedDiskFaults::~ScopedDiskFaults() {
    g_faults = std::move(m_previous);
}

}  // namespace platform
