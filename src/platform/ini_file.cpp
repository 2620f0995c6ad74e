#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

int g_writeRefused = 0;
int g_writesAllowed = 0;
bool g_folderRefused = false;
qint64 g_fileRoom = -1;

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QString trimProfileSpacing(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// The section name of a header line ("[name]"), or a null text when the line is not a header.
QString sectionOf(const QString& line) {
    const QString t = trimProfileSpacing(line);
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) {
        return QString();
    }
    QString name = trimProfileSpacing(t.mid(1, t.size() - 2));
    if (name.isNull()) {
        name = QLatin1String("");
    }
    return name;
}

bool sameName(const QString& a, const QString& b) {
    return trimProfileSpacing(a).compare(trimProfileSpacing(b), Qt::CaseInsensitive) == 0;
}

// The line's key when it holds "key=value" (comments and lines without "=" have none).
bool keyOf(const QString& line, QString& key) {
    const QString t = trimProfileSpacing(line);
    if (t.startsWith(QLatin1Char(';'))) {
        return false;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return false;
    }
    key = trimProfileSpacing(line.left(eq));
    return true;
}

QString valueOf(const QString& line) {
    QString value = trimProfileSpacing(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first) {
            value = value.mid(1, value.size() - 2);
        }
    }
    return value;
}

// [begin, end) of the first section named section: begin is its header line; -1 when missing.
void findSection(const QStringList& lines, const QString& section, qsizetype& begin, qsizetype& end) {
    begin = -1;
    end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines.at(i));
        if (name.isNull()) {
            continue;
        }
        if (begin < 0) {
            if (sameName(name, section)) {
                begin = i;
            }
        } else {
            end = i;
            return;
        }
    }
}

void writeLines(QStringList& lines, const QString& section, const QString& key, const QString& value,
                const QString& suffix) {
    const QString entry = trimProfileSpacing(key) + QLatin1Char('=') + value + suffix;
    qsizetype begin = 0;
    qsizetype end = 0;
    findSection(lines, section, begin, end);
    if (begin < 0) {
        if (!lines.isEmpty() && !trimProfileSpacing(lines.back()).isEmpty()) {
            lines.append(suffix);
        }
        lines.append(QLatin1Char('[') + trimProfileSpacing(section) + QLatin1Char(']') + suffix);
        lines.append(entry);
        return;
    }
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString name;
        if (keyOf(lines.at(i), name) && sameName(name, key)) {
            lines[i] = entry;
            return;
        }
    }
    // After the section's last line that is not blank.
    qsizetype at = end;
    while (at > begin + 1 && trimProfileSpacing(lines.at(at - 1)).isEmpty()) {
        --at;
    }
    lines.insert(at, entry);
}

// Writes all of data at offset; the file may not grow past the test seam's room.
bool writeAt(int fd, off_t offset, const char* data, std::size_t size) {
    std::size_t allowed = size;
    if (g_fileRoom >= 0) {
        const qint64 room = std::max<qint64>(0, g_fileRoom - static_cast<qint64>(offset));
        allowed = std::min(size, static_cast<std::size_t>(room));
    }
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd, data + done, allowed - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Rewrites the file where it stands, for a folder that takes no new file: it holds either its old
// bytes or all of the new ones. The room for a longer text is taken first, past the old end, so that
// a full disk stops the rewrite before anything old is overwritten.
bool rewriteInPlace(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    QByteArray old;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(old.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        old.append(buffer, n);
    }
    const auto oldSize = static_cast<off_t>(old.size());
    const auto newSize = static_cast<off_t>(bytes.size());
    bool ok = true;
    if (newSize > oldSize) {
        // Blanks past the last line: a reader meanwhile still sees the old keys.
        const QByteArray room(bytes.size() - old.size(), ' ');
        ok =
            writeAt(fd, oldSize, room.constData(), static_cast<std::size_t>(room.size())) && ::fsync(fd) == 0;
        if (!ok) {
            const int error = errno;
            (void)::ftruncate(fd, oldSize);
            ::close(fd);
            errno = error;
            return false;
        }
    }
    ok = writeAt(fd, 0, bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
         (newSize >= oldSize || ::ftruncate(fd, newSize) == 0) && ::fsync(fd) == 0;
    if (!ok) {
        // Put the old text back over whatever part of the new one went in.
        const int error = errno;
        if (writeAt(fd, 0, old.constData(), static_cast<std::size_t>(old.size()))) {
            (void)::ftruncate(fd, oldSize);
            (void)::fsync(fd);
        }
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

}  // namespace

bool IniFile::open(const QString& path) {
    close();
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    if (g_writeRefused != 0 && g_writesAllowed <= 0) {
        errno = g_writeRefused;
    } else {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        // A file that exists but cannot be written (its mode, a read-only mount) is still read.
        const int writeError = errno;
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        m_error = writeError;
        if (fd < 0) {
            return false;
        }
        m_readOnly = true;
    } else {
        m_error = 0;
    }
    ::close(fd);
    m_open = true;
    return true;
}

void IniFile::close() {
    m_open = false;
    m_readOnly = false;
}

bool IniFile::load(QStringList& lines, QString& lineEnd, bool& bom) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) {
        bytes.remove(0, 3);
    }
    const QString text = QString::fromUtf8(bytes);
    lineEnd = QStringLiteral("\n");
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r')) {
        lineEnd = QStringLiteral("\r\n");
    }
    // Each line keeps its own "\r", so lines that are not touched are written back unchanged.
    lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();  // the text after the last line end
    }
    return true;
}

QString IniFile::read(const QString& section, const QString& key, const QString& fallback) const {
    QStringList lines;
    QString lineEnd;
    bool bom = false;
    if (!m_open || !load(lines, lineEnd, bom)) {
        return fallback;
    }
    return readFrom(lines, section, key, fallback);
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) {
    return write(section, Entries{{key, value}});
}

bool IniFile::write(const QString& section, const Entries& entries) {
    QStringList lines;
    QString lineEnd;
    bool bom = false;
    if (!m_open || m_readOnly || !load(lines, lineEnd, bom)) {
        return false;
    }
    if (g_writeRefused != 0) {
        if (g_writesAllowed <= 0) {
            return false;
        }
        --g_writesAllowed;
    }
    // New lines take the file's line end.
    const QString suffix = lineEnd == QStringLiteral("\r\n") ? QStringLiteral("\r") : QString();
    for (const auto& [key, value] : entries) {
        writeLines(lines, section, key, value, suffix);
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (!lines.isEmpty()) {
        text.append(QLatin1Char('\n'));
    }
    QByteArray bytes = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    // The whole new text in a file of its own, which then takes the old one's place; a folder that
    // takes no new file has the file rewritten where it stands.
    QSaveFile file(m_path);
    if (g_folderRefused || !file.open(QIODevice::WriteOnly)) {
        return rewriteInPlace(m_path, bytes);
    }
    file.write(bytes);
    return file.commit();
}

QString IniFile::readFrom(const QStringList& lines, const QString& section, const QString& key,
                          const QString& fallback) {
    qsizetype begin = 0;
    qsizetype end = 0;
    findSection(lines, section, begin, end);
    if (begin < 0) {
        return fallback;
    }
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString name;
        if (keyOf(lines.at(i), name) && sameName(name, key)) {
            return valueOf(lines.at(i));
        }
    }
    return fallback;
}

void IniFile::writeTo(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    writeLines(lines, section, key, value, QString());
}

ScopedIniWriteRefusal::ScopedIniWriteRefusal(int error, int writesAllowed)
    : m_previous(g_writeRefused), m_previousAllowed(g_writesAllowed) {
    g_writeRefused = error;
    g_writesAllowed = writesAllowed;
}

ScopedIniWriteRefusal::~ScopedIniWriteRefusal() {
    g_writeRefused = m_previous;
    g_writesAllowed = m_previousAllowed;
}

ScopedIniFolderRefusal::ScopedIniFolderRefusal(qint64 fileRoom)
    : m_previous(g_folderRefused), m_previousRoom(g_fileRoom) {
    g_folderRefused = true;
    g_fileRoom = fileRoom;
}

ScopedIniFolderRefusal::~ScopedIniFolderRefusal() {
    g_folderRefused = m_previous;
    g_fileRoom = m_previousRoom;
}

}  // namespace platform
