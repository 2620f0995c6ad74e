/*
 * Checks which index bytes each of two lock layouts uses. The fixture builds a one-record table
 * with its index, then holds chosen bytes through its own descriptor while a forked child opens
 * the same files and reads or writes. Whether the child ends in time shows if those bytes block
 * that layout.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "store/work_area.h"
#include "store_test_util.h"

namespace {

constexpr std::uint64_t kLayout1Byte = 1000000000ULL;
constexpr std::uint64_t kPoolStart = 4294901759ULL;
// The pool ends just below 4 GiB: 4294901759 + 65537 = 4294967296, so its last byte is 4294967295.
constexpr std::uint64_t kPoolLength = 65537ULL;

// A table with one indexed record, and a handle of its own on the index that holds a lock as
// another workstation would.
class LockLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store::createTable(m_dir.file("t.dbf"), {{"nome", store::FieldType::Character, 10, 0}}));
        store::WorkArea area;
        ASSERT_TRUE(area.open(m_dir.file("t.dbf"), store::OpenMode::Exclusive));
        ASSERT_TRUE(area.append());
        area.putC("nome", "ANA");
        area.commit();
        area.createIndex(m_dir.file("t.ntx"), "NOME");
        area.close();
        m_fd = ::open(m_dir.file("t.ntx").c_str(), O_RDWR);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override {
        if (m_fd >= 0)
            ::close(m_fd);
        store::setLockLayout(1);
    }

    void hold(std::uint64_t start, std::uint64_t length) const {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(start);
        fl.l_len = static_cast<off_t>(length);
        // The lock belongs to the open file description, so it conflicts with descriptors a child
        // opens itself, and a child's exit does not drop it.
        ASSERT_EQ(::fcntl(m_fd, F_OFD_SETLK, &fl), 0);
    }

    // Runs work on the shared table with its index under layout in a child process; true when it
    // ends within two seconds (false when it waits on a lock).
    bool finishes(int layout, const std::function<void(store::WorkArea&)>& work) const {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(2);
            // Set after the fork, so the parent keeps its own layout, and before the open, so the
            // child's locks follow it.
            store::setLockLayout(layout);
            store::WorkArea area;
            if (!area.open(m_dir.file("t.dbf"), store::OpenMode::Shared))
                ::_exit(3);
            area.setIndex({m_dir.file("t.ntx")});
            work(area);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The alarm's signal kills a waiting child, which then has no exit status; codes 3, 4 and
        // 5 (failed open, seek or append) give false too.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static void read(store::WorkArea& area) {
        if (!area.seek("ANA"))
            ::_exit(4);
    }
    static void write(store::WorkArea& area) {
        if (!area.append())
            ::_exit(5);
        area.putC("nome", "BIA");
        area.commit();
    }

    store_test::TempDir m_dir;
    int m_fd = -1;
};

TEST_F(LockLayout, TheSecondLayoutLeavesTheFirstLayoutsIndexByteAlone) {
    hold(kLayout1Byte, 1);
    EXPECT_TRUE(finishes(2, read));
    EXPECT_TRUE(finishes(2, write));
    EXPECT_FALSE(finishes(1, read));
}

TEST_F(LockLayout, AReaderUnderTheSecondLayoutWaitsForAWriterHoldingThePool) {
    hold(kPoolStart, kPoolLength);
    EXPECT_FALSE(finishes(2, read));
    EXPECT_TRUE(finishes(1, read));
}

TEST_F(LockLayout, AWriterUnderTheSecondLayoutWaitsForAnyReaderInThePool) {
    // Holds only byte 4294967295, the far end of the pool.
    hold(kPoolStart + kPoolLength - 1, 1);
    EXPECT_FALSE(finishes(2, write));
}

TEST_F(LockLayout, TheFirstByteOfThePoolIsNoReadersByte) {
    hold(kPoolStart, 1);
    // Repeated because a reader's byte may differ from one process to the next.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(finishes(2, read));
    EXPECT_FALSE(finishes(2, write));
}

}  // namespace
