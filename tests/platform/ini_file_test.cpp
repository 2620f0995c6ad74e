#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>

namespace {

using platform::IniFile;

QByteArray contents(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(IniFile, ReadingFollowsTheProfileRules) {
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
        EXPECT_EQ(IniFile::readFrom(lines, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                    QStringLiteral("dflt")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

TEST(IniFile, WritingReplacesOrAddsAndLeavesOtherLinesAlone) {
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
        put(path, c.before);
        IniFile ini;
        ASSERT_TRUE(ini.open(path));
        EXPECT_TRUE(
            ini.write(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
        EXPECT_EQ(contents(path), QByteArray(c.after)) << c.before;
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
    EXPECT_EQ(ini.read(QStringLiteral("Config"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));

    IniFile missingFolder;
    EXPECT_FALSE(missingFolder.open(dir.filePath(QStringLiteral("nao/existe.ini"))));
    EXPECT_EQ(missingFolder.error(), ENOENT);
    EXPECT_FALSE(missingFolder.write(QStringLiteral("Config"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(missingFolder.read(QStringLiteral("Config"), QStringLiteral("K")), QString());

    IniFile folder;
    EXPECT_FALSE(folder.open(dir.path()));
    EXPECT_EQ(folder.error(), EISDIR);

    if (::geteuid() != 0) {
        QDir().mkpath(dir.filePath(QStringLiteral("ro")));
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        IniFile readOnly;
        EXPECT_FALSE(readOnly.open(dir.filePath(QStringLiteral("ro/CONFIGDX.INI"))));
        EXPECT_EQ(readOnly.error(), EACCES);
    }
}

TEST(IniFile, AFileThatCannotBeWrittenIsStillReadAndNeverChanged) {
    const QByteArray original = "[Config]\nNomeempresa=ACME\n";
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
        std::optional<platform::ScopedIniWriteRefusal> mount;
        if (c.byMode) {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
        } else {
            mount.emplace(EROFS);
        }
        IniFile ini;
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
    EXPECT_FALSE(folder.open(dir.path()));  // a folder is never a settings file
    EXPECT_EQ(folder.error(), EROFS);
}

// In a folder that takes no new file the file is rewritten where it stands; a disk that fills up in
// the middle leaves it with both old keys, never cut short, and the write says it failed.
TEST(IniFile, InAFolderThatTakesNoNewFileAFullDiskLeavesTheOldTextWhole) {
    const QByteArray original = "; agenda\n[Config]\nNomeempresa=ACME\nBancodedados=/dados/antigos\n";
    const IniFile::Entries longer{{QStringLiteral("Nomeempresa"), QStringLiteral("ACME COMERCIO E SERVICOS")},
                                  {QStringLiteral("Bancodedados"), QStringLiteral("/servidor/dados/agenda")}};
    const QByteArray longerText =
        "; agenda\n[Config]\nNomeempresa=ACME COMERCIO E SERVICOS\nBancodedados=/servidor/dados/agenda\n";
    const IniFile::Entries shorter{{QStringLiteral("Nomeempresa"), QStringLiteral("A")},
                                   {QStringLiteral("Bancodedados"), QStringLiteral("/d")}};
    const QByteArray shorterText = "; agenda\n[Config]\nNomeempresa=A\nBancodedados=/d\n";
    const struct {
        const char* name;
        qint64 room;  // bytes the file may reach; -1: no limit
        const IniFile::Entries* entries;
        bool written;
    } cases[] = {
        {"no room past the old end", original.size(), &longer, false},
        {"room for half of the longer text", original.size() + (longerText.size() - original.size()) / 2,
         &longer, false},
        {"room for all but one byte", longerText.size() - 1, &longer, false},
        {"room for exactly the new text", longerText.size(), &longer, true},
        {"a shorter text needs no room", original.size(), &shorter, true},
        {"a disk with room", -1, &longer, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("CONFIGDX.INI"));
        put(path, original);
        const platform::ScopedIniFolderRefusal folder(c.room);
        IniFile ini;
        ASSERT_TRUE(ini.open(path));
        EXPECT_FALSE(ini.isReadOnly());
        EXPECT_EQ(ini.write(QStringLiteral("Config"), *c.entries), c.written);
        const QByteArray expected = !c.written ? original : c.entries == &longer ? longerText : shorterText;
        EXPECT_EQ(contents(path), expected);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CONFIGDX.INI"});
    }
}

TEST(IniFile, AnotherWriterIsSeenAtTheNextRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    IniFile first;
    IniFile second;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(second.open(path));
    first.write(QStringLiteral("Config"), QStringLiteral("A"), QStringLiteral("1"));
    second.write(QStringLiteral("Config"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(first.read(QStringLiteral("Config"), QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(contents(path), QByteArray("[Config]\nA=1\nB=2\n"));
}

}  // namespace
