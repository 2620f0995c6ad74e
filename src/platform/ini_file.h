#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace platform {

// A settings file with the Windows profile rules, stored as UTF-8.
// Reading: section and key names match without regard to case; the value is the text after the
// first "=", without surrounding blanks and without one pair of surrounding quotes; a missing
// section or key gives the default. Writing replaces the key's line (or adds the key, and the
// section when missing) and leaves every other line of the file as it was.
class IniFile {
  public:
    // Opens path, creating an empty file when there is none. A file that exists but cannot be
    // written is opened for reading only. False when it can neither be opened nor created. error()
    // gives the system's error number refusing the write (0 when the file can be written).
    bool open(const QString& path);
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    int error() const { return m_error; }
    const QString& path() const { return m_path; }
    void close();

    // Both re-read the file, so other copies' writes are seen. A closed file reads the default and
    // ignores writes; a read-only one ignores writes too.
    QString read(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool write(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one replacement of the file: all of them are written or none
    // (platform::rewriteFile).
    using Entries = std::vector<std::pair<QString, QString>>;
    bool write(const QString& section, const Entries& entries);
    // The last write failed half-way through a rewrite in place and could not put the old text
    // back: the file holds neither text whole.
    bool damaged() const { return m_damaged; }

    // The rules on text already in memory (lines without their line ends).
    static QString readFrom(const QStringList& lines, const QString& section, const QString& key,
                            const QString& fallback = {});
    static void writeTo(QStringList& lines, const QString& section, const QString& key, const QString& value);

  private:
    bool load(QStringList& lines, QString& lineEnd, bool& bom) const;

    QString m_path;
    bool m_open = false;
    bool m_readOnly = false;
    int m_error = 0;
    bool m_damaged = false;
};

// Test seam: while one lives, every settings file refuses to be opened for writing with error (as
// on a read-only mount, which refuses even root); opening for reading is left alone. The refusals of
// a folder or disk that the file is written to are platform::ScopedDiskFaults (file_writes.h).
class ScopedIniWriteRefusal {
  public:
    explicit ScopedIniWriteRefusal(int error);
    ~ScopedIniWriteRefusal();
    ScopedIniWriteRefusal(const ScopedIniWriteRefusal&) = delete;
    ScopedIniWriteRefusal& operator=(const ScopedIniWriteRefusal&) = delete;

  private:
    int m_previous;
};

}  // namespace platform
