/*
 * Lets one copy of the program run per key by holding a kernel lock on a file in the user's
 * runtime folder. claimSingleInstance builds the lock and stores it in a static map, which keeps
 * its descriptor open. When the folder or file cannot be used, the lock counts as held without a
 * descriptor.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <cstdio>
#include <map>
#include <memory>

namespace platform {

namespace {

// An existing folder is accepted from mkdir because the checks below judge it anyway. lstat does
// not follow a link, so a link fails the folder test.
bool privateFolder(const QByteArray& path, bool create) {
    if (create && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is reset to 0700.
    if ((st.st_mode & 077) != 0) {
        return ::chmod(path.constData(), 0700) == 0;
    }
    return true;
}

}  // namespace

QString runtimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && privateFolder(xdg, false)) {
        return QFile::decodeName(xdg);
    }
    const QByteArray fallback = "/tmp/korvine-runtime-" + QByteArray::number(::getuid());
    if (privateFolder(fallback, true)) {
        return QFile::decodeName(fallback);
    }
    return {};
}

InstanceLock::InstanceLock(const QString& key) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "korvine: no private runtime folder; single-copy check skipped\n");
        m_held = true;
        return;
    }
    // Hashing gives a name of fixed length and keeps the slashes of the key out of it.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    m_path = folder + QStringLiteral("/korvine-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
    const QByteArray native = QFile::encodeName(m_path);
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // it held after this process ends.
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        std::fprintf(stderr, "korvine: cannot open %s; single-copy check skipped\n", native.constData());
        m_held = true;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
        m_held = false;
        return;
    }
    m_held = true;
    // The key, for whoever looks into the folder.
    const QByteArray text = key.toUtf8() + '\n';
    // Written only once the lock is ours, so a refused copy leaves the holder's text alone.
    if (::ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n =
            ::pwrite(m_fd, text.constData(), static_cast<size_t>(text.size()), 0);
    }
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool claimSingleInstance(const QString& key) {
    static std::map<QString, std::unique_ptr<InstanceLock>> claimed;
    // A new lock on a key already claimed here would be refused by our own descriptor, so the map
    // answers first.
    auto it = claimed.find(key);
    if (it != claimed.end()) {
        return true;
    }
    auto lock = std::make_unique<InstanceLock>(key);
    if (!lock->held()) {
        return false;
    }
    claimed.emplace(key, std::move(lock));
    return true;
}

}  // namespace platform
