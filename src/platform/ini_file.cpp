/*
 * Treats a settings file as a list of text lines, with no parsed model: each read or write loads
 * the whole file again, finds the line range of the section and scans it for the key. Opening
 * keeps no descriptor; it finds out whether the path can be written and sets flags that later
 * calls check, so it must succeed before they have any effect. A write edits the list in memory,
 * joins it and hands the bytes to rewriteFile, whose result decides both the return value and the
 * damaged flag.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

#include "platform/file_writes.h"

namespace platform {

namespace {

// The error number that open() reports in place of trying to open for writing; 0 means no refusal.
int g_writeRefused = 0;

// "\r" counts as blank because lines are split at "\n" alone, so in a CRLF file it is still
// attached to the text being compared.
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
    // "[ Main ]\r" gives "Main", while "[Main] ; note" is no header because it does not end in
    // "]".
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) {
        return QString();
    }
    QString name = trimProfileSpacing(t.mid(1, t.size() - 2));
    // A null result means "not a header", so "[]" needs an empty but non-null name; otherwise it
    // would not end the section before it.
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
    // The first "=" divides the line: "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return false;
    }
    key = trimProfileSpacing(line.left(eq));
    return true;
}

// Call it only for a line that keyOf accepted: with no "=" the index would be -1 and the whole
// line would come back as the value. Blanks are trimmed before the quotes go, so those inside the
// quotes stay.
QString valueOf(const QString& line) {
    QString value = trimProfileSpacing(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    // A lone quote character is both first and last; the size test keeps it as the value.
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
            // Any later header closes the range, so a second section of the same name is not
            // searched.
            end = i;
            return;
        }
    }
}

// The suffix is the "\r" of a CRLF file or nothing; each added line needs it because the final
// join supplies only "\n".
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
    // The first matching line is replaced and later duplicates stay, in step with reading, which
    // also takes the first.
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString name;
        if (keyOf(lines.at(i), name) && sameName(name, key)) {
            lines[i] = entry;
            return;
        }
    }
    // After the section's last line that is not blank.
    qsizetype at = end;
    // With the header at 0, "a=1" at 1, blanks at 2 and 3 and the next header at 4, this steps
    // from 4 to 2, keeping the blank lines between the sections. The bound stops it from passing
    // the header.
    while (at > begin + 1 && trimProfileSpacing(lines.at(at - 1)).isEmpty()) {
        --at;
    }
    lines.insert(at, entry);
}

}  // namespace

bool IniFile::open(const QString& path) {
    close();
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    // Setting errno sends the simulated refusal down the same path as a real one.
    if (g_writeRefused != 0) {
        errno = g_writeRefused;
    } else {
        fd = openForWriting(path, O_RDWR | O_CREAT, 0644);
    }
    if (fd < 0) {
        // A file that exists but cannot be written (its mode, a read-only mount) is still read.
        const int writeError = errno;
        // A folder can be opened with O_RDONLY too, hence the regular-file test below. The write's
        // errno was copied first because these calls may change it.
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

// The path, the error and the damaged flag keep their last values.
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
    // Remembered so that write() can put the mark back.
    bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) {
        bytes.remove(0, 3);
    }
    const QString text = QString::fromUtf8(bytes);
    lineEnd = QStringLiteral("\n");
    // The first line break decides the style for added lines, even in a mixed file. The test for >
    // 0 avoids looking before the start of the text.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r')) {
        lineEnd = QStringLiteral("\r\n");
    }
    // Each line keeps its own "\r", so lines that are not touched are written back unchanged.
    lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped because write() ends the text
    // with "\n" again. An empty file thus gives an empty list.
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

// Entries are applied in order to one list, so a key given twice ends with its later value. The
// damaged flag is cleared first and speaks for this call alone.
bool IniFile::write(const QString& section, const Entries& entries) {
    m_damaged = false;
    QStringList lines;
    QString lineEnd;
    bool bom = false;
    if (!m_open || m_readOnly || !load(lines, lineEnd, bom)) {
        return false;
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
    const Rewrite result = rewriteFile(m_path, bytes);
    m_damaged = result == Rewrite::Damaged;
    return result == Rewrite::Written;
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

// Saving the previous value lets refusals nest, provided they end in reverse order.
ScopedIniWriteRefusal::ScopedIniWriteRefusal(int error) : m_previous(g_writeRefused) {
    g_writeRefused = error;
}

ScopedIniWriteRefusal::~ScopedIniWriteRefusal() {
    g_writeRefused = m_previous;
}

}  // namespace platform
