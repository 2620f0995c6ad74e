/*
 * The tests cover the error-code table, the list of system processes and the replaceable services
 * for processes, opening files, sound and user folders. Each service is reached through a function
 * that returns the current object; a test double takes that place when constructed and gives it
 * back when destroyed. Doubles must therefore end in the reverse order of their creation, which
 * nested scopes ensure.
 */
#include "platform/desktop_open.h"
#include "platform/dos_error.h"
#include "platform/process_list.h"
#include "platform/sound.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>

namespace {

TEST(DosErrorCodes, SystemErrorsMapToTheFileErrorCodesOfXbasePrograms) {
    const struct {
        int system;
        int dos;
    } cases[] = {{0, 0},       {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},   {EACCES, 5}, {EPERM, 5},
                 {ENOMEM, 8},  {ENODEV, 15}, {EROFS, 19},  {EIO, 29},     {EBUSY, 32}, {ESTALE, 32},
                 {EAGAIN, 33}, {ENOLCK, 33}, {EEXIST, 80}, {ENOSPC, 112}, {EXDEV, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::dosErrorCode(c.system), c.dos) << "errno " << c.system;
    }
    // The second argument says that a file was being created. ENOENT then gives 3 instead of 2,
    // while EACCES gives 5 either way.
    EXPECT_EQ(platform::dosErrorCode(ENOENT, true), 3) << "creating in a missing folder";
    EXPECT_EQ(platform::dosErrorCode(EACCES, true), 5);
}

TEST(SystemProcesses, TheListHoldsThisProcessWithItsExecutablesFullPath) {
    const auto list = platform::SystemProcesses().processes();
    // On Linux this link names the running executable, which gives a full path to compare with the
    // list's own entry.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    bool found = false;
    bool emptyTail = true;
    bool seenEmpty = false;
    for (const auto& entry : list) {
        if (entry.id == getpid()) {
            found = entry.text == self;
        }
        // Once an empty entry has been seen, any filled one after it breaks the rule. A list
        // without empty entries passes as well.
        if (entry.id == 0 && entry.text.isEmpty()) {
            seenEmpty = true;
        } else if (seenEmpty) {
            emptyTail = false;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(emptyTail) << "the empty entries of unreadable processes come last";
}

TEST(PlatformSeams, EachTestDoublePutsThePreviousOneBack) {
    // The address is kept because only identity proves that the same object is back; an equal list
    // would not.
    const platform::ProcessSource* systemSource = &platform::processSource();
    {
        platform::FixedProcesses outer({{1, QStringLiteral("/a")}});
        {
            // The inner double replaces the outer one even though its list is empty; nothing falls
            // through to the outer entries.
            platform::FixedProcesses inner({});
            EXPECT_TRUE(platform::processSource().processes().empty());
        }
        EXPECT_EQ(platform::processSource().processes().at(0).text, QStringLiteral("/a"));
    }
    EXPECT_EQ(&platform::processSource(), systemSource);

    platform::DesktopOpener* systemOpener = &platform::desktopOpener();
    {
        // The argument is the answer open will give; the path is recorded even when that answer is
        // false.
        platform::RecordingDesktopOpener opener(false);
        EXPECT_FALSE(platform::desktopOpener().open(QStringLiteral("/x/UPDATE.EXE")));
        EXPECT_EQ(opener.opened, std::vector<QString>{QStringLiteral("/x/UPDATE.EXE")});
    }
    EXPECT_EQ(&platform::desktopOpener(), systemOpener);

    platform::SoundPlayer* systemPlayer = &platform::soundPlayer();
    {
        platform::RecordingSoundPlayer player;
        platform::soundPlayer().play(QStringLiteral("/s/som1.WAV"));
        EXPECT_EQ(player.played.size(), 1u);
    }
    EXPECT_EQ(&platform::soundPlayer(), systemPlayer);

    const platform::UserFolders* systemFolders = &platform::userFolders();
    {
        platform::FixedUserFolders folders(QStringLiteral("/t/Documents"));
        EXPECT_EQ(platform::userFolders().documents(), QStringLiteral("/t/Documents"));
    }
    EXPECT_EQ(&platform::userFolders(), systemFolders);
}

}  // namespace
