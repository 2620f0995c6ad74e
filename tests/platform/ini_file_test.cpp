/*
 * The tests run IniFile on real files in temporary folders: put lays down exact bytes, the object
 * under test opens, reads or writes them, and contents brings the result back for a byte-by-byte
 * comparison. Only the parsing rules are checked without a file, by handing lines to readFrom.
 * Failures come from real permissions, from a file-size limit in a child process, or from scoped
 * objects that simulate a refusal while they live, so these must exist before the call they are to
 * affect. The later tests share kOriginal and its two rewrites, and the sizes of those texts
 * decide how much room a simulated disk gets.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include "platform/file_writes.h"

namespace {

using platform::IniFile;

// A function that returns a value can't use ASSERT_TRUE, which returns without one. A file that
// can't be opened is therefore reported as a failure, and the caller goes on with empty bytes.
QByteArray contents(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The file is opened without QIODevice::Text, so "\r\n" and a byte order mark reach the disk
// exactly as given. Truncate lets callers reuse one path for several cases. A failed ASSERT_TRUE
// leaves only this function, not the test that called it.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(IniFile, ReadingFollowsTheProfileRules) {
    // The lines stand as they come from a file cut at "\n", so one of them still ends in the "\r"
    // of a CRLF file. Section and key names vary in case and carry blanks, and one section appears
    // twice to show that only its first occurrence counts.
    const QStringList lines = {
        QStringLiteral("; comment=no"),
        QStringLiteral("[Other]"),
        QStringLiteral("Nomeempresa=WRONG SECTION"),
        QStringLiteral("  [ config ]  "),
        QStringLiteral("NOMEEMPRESA =   \"  ACME  LTDA \"  "),
        QStringLiteral("Bancodedados=/dados/a=b"),
        QStringLiteral("Aspas='x'"),
        QStringLiteral("Meia=\"x"),
        QStringLiteral("Mistas=\"x'"),
        QStringLiteral("Vazia="),
        QStringLiteral("semigual"),
        QStringLiteral("Acento=Solução\r"),
        QStringLiteral("[Config]"),
        QStringLiteral("Segunda=second section of the same name is not read"),
    };
    // An expected "dflt" means that the key was not found. "Vazia" expects an empty text instead:
    // a key that is present with nothing after "=" must not give the default. "Meia" and "Mistas"
    // keep their quotes because only a matching pair around the value is removed.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Config", "Nomeempresa", "  ACME  LTDA "},  // blanks outside the quotes go, inside stay
        {"CONFIG", "bancodedados", "/dados/a=b"},    // after the first "="
        {"config", "Aspas", "x"},
        {"Config", "Meia", "\"x"},
        {"Config", "Mistas", "\"x'"},
        {"Config", "Vazia", ""},
        {"Config", "semigual", "dflt"},
        {"Config", "Acento", "Solução"},
        {"Config", "Faltando", "dflt"},
        {"Config", "Segunda", "dflt"},
        {"Nada", "Nomeempresa", "dflt"},
        {"Other", "nomeempresa", "WRONG SECTION"},
    };
    for (const Case& c : cases) {
        // The table holds UTF-8 bytes, so accented names and values must go through fromUtf8
        // before they can match the QString lines.
        EXPECT_EQ(IniFile::readFrom(lines, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                    QStringLiteral("dflt")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

TEST(IniFile, WritingReplacesOrAddsAndLeavesOtherLinesAlone) {
    // Each case gives the whole file before and after one write. A replaced key takes the caller's
    // spelling, so "  nomeEMPRESA" becomes "Nomeempresa", while the section header keeps its own.
    // A new key goes after the section's last filled line, before the blank line that parts it
    // from the next one. A new section is set off by a blank line unless the file was empty. CRLF
    // endings and a leading byte order mark survive.
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"", "Config", "Nomeempresa", "EMPRESA PADRÃO", "[Config]\nNomeempresa=EMPRESA PADRÃO\n"},
        {"; top\n[Config]\n  nomeEMPRESA = \"old\" \nX=1\n", "config", "Nomeempresa", "new",
         "; top\n[Config]\nNomeempresa=new\nX=1\n"},
        {"[Config]\nX=1\n\n[Other]\nY=2\n", "Config", "Bancodedados", "/d",
         "[Config]\nX=1\nBancodedados=/d\n\n[Other]\nY=2\n"},
        {"[Other]\nY=2", "Config", "K", "v", "[Other]\nY=2\n\n[Config]\nK=v\n"},
        {"[Config]\r\nX=1\r\n", "Config", "K", "v", "[Config]\r\nX=1\r\nK=v\r\n"},
        {"[Config]\r\nK=1\r\nZ = z \r\n", "Config", "K", "2", "[Config]\r\nK=2\r\nZ = z \r\n"},
        {"\xEF\xBB\xBF[Config]\nK=1\n", "Config", "K", "2", "\xEF\xBB\xBF[Config]\nK=2\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("CONFIGDX.INI"));
    for (const Case& c : cases) {
        // All cases use the same path; put truncates the file, so nothing of the previous case
        // remains.
        put(path, c.before);
        IniFile ini;
        ASSERT_TRUE(ini.open(path));
        EXPECT_TRUE(
            ini.write(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
        EXPECT_EQ(contents(path), QByteArray(c.after)) << c.before;
        // Reading back through the same object shows that the written value also survives the
        // parsing rules, not only that the bytes are right.
        EXPECT_EQ(ini.read(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value));
    }
}

TEST(IniFile, OpenCreatesTheFileAndReportsTheSystemError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniFile ini;
    const QString path = dir.filePath(QStringLiteral("novo.ini"));
    ASSERT_TRUE(ini.open(path));
    EXPECT_TRUE(QFile::exists(path));
    // The new file has no such key, so the caller's default comes back.
    EXPECT_EQ(ini.read(QStringLiteral("Config"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));

    IniFile missingFolder;
    // Only the file itself is created, not its folder: a missing parent makes open fail with
    // ENOENT.
    EXPECT_FALSE(missingFolder.open(dir.filePath(QStringLiteral("nao/existe.ini"))));
    EXPECT_EQ(missingFolder.error(), ENOENT);
    // After a failed open the object can still be used: writes are refused and reads give the
    // default, here an empty string.
    EXPECT_FALSE(missingFolder.write(QStringLiteral("Config"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(missingFolder.read(QStringLiteral("Config"), QStringLiteral("K")), QString());

    IniFile folder;
    EXPECT_FALSE(folder.open(dir.path()));
    EXPECT_EQ(folder.error(), EISDIR);

    // Root passes over permission bits, so EACCES can't be provoked this way when the tests run as
    // root.
    if (::geteuid() != 0) {
        QDir().mkpath(dir.filePath(QStringLiteral("ro")));
        // The folder can be entered and listed, but without write permission no entry can be made
        // in it.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        IniFile readOnly;
        EXPECT_FALSE(readOnly.open(dir.filePath(QStringLiteral("ro/CONFIGDX.INI"))));
        EXPECT_EQ(readOnly.error(), EACCES);
    }
}

TEST(IniFile, AFileThatCannotBeWrittenIsStillReadAndNeverChanged) {
    const QByteArray original = "[Config]\nNomeempresa=ACME\n";
    // Both cases must end the same way: open succeeds, the object calls itself read-only, and only
    // the error code tells the two causes apart.
    struct Case {
        const char* name;
        bool byMode;  // the file's own mode refuses the write; otherwise the mount does
    } cases[] = {{"read-only mount", false}, {"read-only file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.byMode && ::geteuid() == 0) {
            continue;  // root ignores file modes; the mount case covers it
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("CONFIGDX.INI"));
        put(path, original);
        // Held in an optional because only one case needs it. It is filled after put has written
        // the file, and it ends with the loop's turn, so it can't reach into the next case.
        std::optional<platform::ScopedIniWriteRefusal> mount;
        if (c.byMode) {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
        } else {
            mount.emplace(EROFS);
        }
        IniFile ini;
        // open returns true although error() is set: for a file that can be read but not written,
        // the code is information, not a failure to open.
        ASSERT_TRUE(ini.open(path));
        EXPECT_TRUE(ini.isReadOnly());
        EXPECT_EQ(ini.error(), c.byMode ? EACCES : EROFS);  // why it cannot be written
        EXPECT_EQ(ini.read(QStringLiteral("Config"), QStringLiteral("Nomeempresa")), QStringLiteral("ACME"));
        EXPECT_FALSE(ini.write(QStringLiteral("Config"), QStringLiteral("Nomeempresa"), QStringLiteral("X")));
        EXPECT_EQ(contents(path), original);
    }
    // Nothing to read and nothing can be created: the write's error is reported.
    platform::ScopedIniWriteRefusal mount(EROFS);
    QTemporaryDir dir;
    IniFile missing;
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("novo.ini"))));
    EXPECT_EQ(missing.error(), EROFS);
    IniFile folder;
    // Without the refusal the same call gives EISDIR, as the test of open shows; while it is in
    // force, the write's error is the one reported.
    EXPECT_FALSE(folder.open(dir.path()));  // a folder is never a settings file
    EXPECT_EQ(folder.error(), EROFS);
}

// The sizes matter to the disk tests below: this text has 63 bytes, the longer one 91 and the
// shorter one 48. Changing any of them shifts the limits computed from them.
const QByteArray kOriginal = "; agenda\n[Config]\nNomeempresa=ACME\nBancodedados=/dados/antigos\n";
// Both entries go into a single write, so a failure must leave neither of them changed.
// kLongerText is kOriginal with just these two values replaced and must be kept in step with both.
const IniFile::Entries kLonger{{QStringLiteral("Nomeempresa"), QStringLiteral("ACME COMERCIO E SERVICOS")},
                               {QStringLiteral("Bancodedados"), QStringLiteral("/servidor/dados/agenda")}};
const QByteArray kLongerText =
    "; agenda\n[Config]\nNomeempresa=ACME COMERCIO E SERVICOS\nBancodedados=/servidor/dados/agenda\n";
// At 48 bytes against 63 the result ends before the old end, so a rewrite in place needs no extra
// room first.
const IniFile::Entries kShorter{{QStringLiteral("Nomeempresa"), QStringLiteral("A")},
                                {QStringLiteral("Bancodedados"), QStringLiteral("/d")}};
const QByteArray kShorterText = "; agenda\n[Config]\nNomeempresa=A\nBancodedados=/d\n";
// Bytes a rewrite in place of the longer text writes: the blanks past the old end, then the text.
const qint64 kLongerInPlace = 2 * kLongerText.size() - kOriginal.size();

// The inode number tells whether a path still names the same file or a new one put in its place,
// which equal contents can't show. stat follows symbolic links.
ino_t inode(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

// Hidden and system entries are listed too, so a leftover temporary file shows up even when its
// name starts with a dot.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A settings file that holds kOriginal in a folder of its own.
struct SettingsFolder {
    // Both members are ready before this body runs. A constructor can't use the ASSERT macros, so
    // a missing folder is only reported here.
    SettingsFolder() {
        EXPECT_TRUE(dir.isValid());
        put(path, kOriginal);
    }
    // Must stay declared before path, whose initialiser calls it: members are initialised in the
    // order of their declaration.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CONFIGDX.INI"));
};

// A write that the disk refuses leaves the old file itself in place, untouched, and no other file
// beside it.
TEST(IniFile, InAWritableFolderAWriteTheDiskRefusesLeavesTheOldFileUntouched) {
    // room is the number of bytes the simulated disk still takes: 0, 45 and 90 here, all less than
    // the 91 of the new text. The flush cases set no room; there the failure appears only once the
    // text has been handed over.
    const struct {
        const char* name;
        platform::DiskFaults faults;
    } cases[] = {
        {"a full disk", {.room = 0}},
        {"a disk that fills half-way through the new text", {.room = kLongerText.size() / 2}},
        {"a disk that fills one byte short", {.room = kLongerText.size() - 1}},
        {"a refusal that shows only at the flush", {.flushError = ENOSPC}},
        {"an error of the share at the flush", {.flushError = EIO}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        const ino_t before = inode(folder.path);
        // Put up only after SettingsFolder has written kOriginal, since that write needs a disk
        // that works.
        const platform::ScopedDiskFaults disk(c.faults);
        IniFile ini;
        ASSERT_TRUE(ini.open(folder.path));
        EXPECT_FALSE(ini.write(QStringLiteral("Config"), kLonger));
        // A failed write is not in itself damage: damaged() stays false as long as the old text is
        // whole.
        EXPECT_FALSE(ini.damaged());
        EXPECT_EQ(contents(folder.path), kOriginal);
        EXPECT_EQ(inode(folder.path), before) << "the old file, not a copy";
        EXPECT_EQ(filesIn(folder.dir.path()), QStringList{"CONFIGDX.INI"});
    }
}

// The kernel itself refuses the bytes past a file-size limit, as a full disk refuses them: in a child
// process, whose limit is its own.
TEST(IniFile, BytesTheKernelRefusesHalfWayLeaveTheOldText) {
    // The two turns cover both ways of saving: through a new file, and over the old one when the
    // folder takes no new file.
    for (const bool folderTakesNoNewFile : {false, true}) {
        SCOPED_TRACE(folderTakesNoNewFile ? "rewritten in place" : "replaced");
        SettingsFolder folder;
        // A file-size limit and an ignored signal hold for the whole process, so in the parent
        // they would also affect the tests that follow.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must end in _exit. Returning would run the rest of the tests a second time,
        // and a normal end of scope would delete the folder that the parent still has to look at.
        if (child == 0) {
            std::optional<platform::ScopedDiskFaults> disk;
            if (folderTakesNoNewFile) {
                disk.emplace(platform::DiskFaults{.folderTakingNoNewFile = folder.dir.path()});
            }
            ::signal(SIGXFSZ, SIG_IGN);
            // The limit of 73 bytes lies between the old 63 and the new 91, so the kernel takes
            // part of the new text and then refuses. With SIGXFSZ ignored the write fails with an
            // error instead of killing the process.
            const rlimit limit{static_cast<rlim_t>(kOriginal.size() + 10),
                               static_cast<rlim_t>(kOriginal.size() + 10)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            IniFile ini;
            // The outcome can only travel back as an exit code: 0 means that the write was refused
            // and the old text was not reported as damaged.
            const bool written = ini.open(folder.path) && ini.write(QStringLiteral("Config"), kLonger);
            ::_exit(written ? 1 : ini.damaged() ? 2 : 0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so this comes before WEXITSTATUS is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: said to be written; 2: said to be damaged";
        EXPECT_EQ(contents(folder.path), kOriginal);
        EXPECT_EQ(filesIn(folder.dir.path()), QStringList{"CONFIGDX.INI"});
    }
}

// In a folder that takes no new file the file is rewritten where it stands, whole; a disk that fills
// up before the new text goes in leaves it with its old text, never cut short.
TEST(IniFile, InAFolderThatTakesNoNewFileTheFileIsRewrittenWhereItStandsWholeOrNotAtAll) {
    // A room of -1 sets no limit. The longer text needs 119 bytes and the shorter just its own 48.
    // With 0 or 14 bytes the disk refuses while the blanks past the old end are being written,
    // before any byte of the old text is touched.
    const struct {
        const char* name;
        qint64 room;
        const IniFile::Entries* entries;
        const QByteArray* expected;  // nullptr: the old text stays
    } cases[] = {
        {"a disk with room", -1, &kLonger, &kLongerText},
        {"room for exactly the rewrite", kLongerInPlace, &kLonger, &kLongerText},
        {"a shorter text", kShorterText.size(), &kShorter, &kShorterText},
        {"no room past the old end", 0, &kLonger, nullptr},
        {"room for half of what the longer text adds", (kLongerText.size() - kOriginal.size()) / 2, &kLonger,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        const ino_t before = inode(folder.path);
        const platform::ScopedDiskFaults disk({.folderTakingNoNewFile = folder.dir.path(), .room = c.room});
        IniFile ini;
        ASSERT_TRUE(ini.open(folder.path));
        // A folder that takes no new file does not make the file read-only, since it can still be
        // written over.
        EXPECT_FALSE(ini.isReadOnly());
        EXPECT_EQ(ini.write(QStringLiteral("Config"), *c.entries), c.expected != nullptr);
        EXPECT_FALSE(ini.damaged());
        EXPECT_EQ(contents(folder.path), c.expected != nullptr ? *c.expected : kOriginal);
        // Holds for the refused cases too: neither success nor failure may put another file under
        // this name.
        EXPECT_EQ(inode(folder.path), before) << "rewritten where it stands";
        EXPECT_EQ(filesIn(folder.dir.path()), QStringList{"CONFIGDX.INI"});
    }
    // Nor can the file itself be made there.
    QTemporaryDir dir;
    const platform::ScopedDiskFaults disk({.folderTakingNoNewFile = dir.path()});
    IniFile missing;
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("CONFIGDX.INI"))));
    EXPECT_EQ(missing.error(), EACCES);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// Once part of the new text is in and the old text cannot be put back, the file holds neither: the
// write says so.
TEST(IniFile, ARewriteInPlaceThatFailsHalfWayAndCannotPutTheOldTextBackIsReported) {
    // With 73 bytes of room, 28 go to the blanks and 45 to the start of the new text, so the old
    // text is already partly overwritten when the disk is full, and no room is left to write it
    // again. In the last case the bytes fit, but neither the new text nor the restored one can be
    // flushed.
    const struct {
        const char* name;
        platform::DiskFaults faults;
        const IniFile::Entries* entries;
    } cases[] = {
        {"the disk fills half-way through the new text",
         {.room = (kLongerText.size() - kOriginal.size()) + kLongerText.size() / 2},
         &kLonger},
        {"the disk fills one byte short", {.room = kLongerInPlace - 1}, &kLonger},
        {"every flush fails, the shorter text's and the old one's", {.flushError = EIO}, &kShorter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        // The table is const and the folder's name is known only now, so the case's faults are
        // copied and completed here.
        platform::DiskFaults faults = c.faults;
        faults.folderTakingNoNewFile = folder.dir.path();
        const platform::ScopedDiskFaults disk(faults);
        IniFile ini;
        ASSERT_TRUE(ini.open(folder.path));
        EXPECT_FALSE(ini.write(QStringLiteral("Config"), *c.entries));
        // This is what sets the case apart from a plain refusal: write returns false in both, and
        // only damaged() says that the old text is gone. The contents are not checked, as they are
        // neither text.
        EXPECT_TRUE(ini.damaged());
        EXPECT_EQ(filesIn(folder.dir.path()), QStringList{"CONFIGDX.INI"});
    }
}

// A group other than the process's own that it may give a file: any for root, else one of its
// supplementary groups.
std::optional<gid_t> otherGroup() {
    // Root may give a file any group number, even one that no group entry describes, so the next
    // number will do.
    if (::geteuid() == 0) {
        return ::getegid() + 1;
    }
    // Called with 0, getgroups only returns the count. A result of -1 is raised to 0, since cast
    // to size_t it would ask for an enormous vector.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<std::size_t>(i)] != ::getegid()) {
            return groups[static_cast<std::size_t>(i)];
        }
    }
    // The caller then leaves out the change of group and its check, and still tests the permission
    // bits.
    return std::nullopt;
}

// umask sets the new mask and returns the old one in the same call, so the initialiser of previous
// does both. The mask belongs to the whole process and must be put back for later tests.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    mode_t previous;
};

// An office's settings file, writable by its group, stays so whatever the umask of the one who saves.
// The group is checked where the process may give the file a second group.
TEST(IniFile, TheWrittenFileKeepsTheOldFilesPermissionBitsAndGroupAndALinkStaysALink) {
    const std::optional<gid_t> group = otherGroup();
    // This mask takes the group's write bit from newly created files: 0664 would come out as 0644.
    // A replacement that merely relied on the creation mode would fail the check below.
    const ScopedUmask umask(022);
    const struct {
        const char* name;
        bool inPlace;
        bool throughLink;
    } cases[] = {
        {"replaced", false, false},
        {"rewritten in place", true, false},
        {"named by a symbolic link", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        const QByteArray native = QFile::encodeName(folder.path);
        if (group) {
            // An owner of -1 leaves the owner as it is and changes only the group.
            ASSERT_EQ(::chown(native.constData(), static_cast<uid_t>(-1), *group), 0);
        }
        // chmod is not subject to the umask, so the file starts with exactly these bits.
        ASSERT_EQ(::chmod(native.constData(), 0664), 0);
        QString path = folder.path;
        // Only the path given to IniFile changes; the mode, group and text are still checked on
        // the real file.
        if (c.throughLink) {
            path = folder.dir.filePath(QStringLiteral("link.ini"));
            ASSERT_TRUE(QFile::link(folder.path, path));
        }
        std::optional<platform::ScopedDiskFaults> disk;
        if (c.inPlace) {
            disk.emplace(platform::DiskFaults{.folderTakingNoNewFile = folder.dir.path()});
        }
        IniFile ini;
        ASSERT_TRUE(ini.open(path));
        ASSERT_TRUE(ini.write(QStringLiteral("Config"), kLonger));
        struct stat info {};
        ASSERT_EQ(::stat(native.constData(), &info), 0);
        // The mask drops the file-type bits of st_mode and keeps the permission bits with setuid,
        // setgid and sticky.
        EXPECT_EQ(info.st_mode & 07777, 0664u);
        if (group) {
            EXPECT_EQ(info.st_gid, *group);
        }
        EXPECT_EQ(contents(folder.path), kLongerText);
        // Replacing the file under the link's own name would turn the link into a plain file and
        // leave the real one with its old text.
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.throughLink);
    }
}

TEST(IniFile, AnotherWriterIsSeenAtTheNextRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    IniFile first;
    IniFile second;
    ASSERT_TRUE(first.open(path));
    // Both objects are open before either writes, so second can't owe its knowledge of A to its
    // open.
    ASSERT_TRUE(second.open(path));
    first.write(QStringLiteral("Config"), QStringLiteral("A"), QStringLiteral("1"));
    second.write(QStringLiteral("Config"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(first.read(QStringLiteral("Config"), QStringLiteral("B")), QStringLiteral("2"));
    // Had second written from what it saw at open, A=1 would be lost here.
    EXPECT_EQ(contents(path), QByteArray("[Config]\nA=1\nB=2\n"));
}

}  // namespace
