/*
 * Takes record locks that compete with those of the program under test. OtherWorkstation forks a
 * child that locks, and talks to it over two pipes: one byte back says whether the lock was got,
 * one byte forward tells it to let go. The constructor blocks until the answer comes, so locked()
 * is settled when it returns. RawRecordLock needs no child, as its lock belongs to the file handle
 * and not to the process.
 */
#include "support/other_workstation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/work_area.h"

namespace testing_support {

namespace {

// Takes record recno's lock byte on fd with command (F_SETLK or F_OFD_SETLK).
bool lockByte(int fd, store::RecNo recno, int command) {
    // Record 7 has its lock byte at offset 1000000007. A lock may lie beyond the end of the file,
    // so the record need not exist yet. The zeroed struct matters: F_OFD_SETLK demands l_pid 0.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(1000000000LL + recno);
    fl.l_len = 1;
    return fd >= 0 && fcntl(fd, command, &fl) == 0;
}

// In the child: tells the parent whether the lock is held, then waits for its word to let go.
void reportAndWait(bool ok, int toParent, int fromParent) {
    const char answer = ok ? 1 : 0;
    (void)!write(toParent, &answer, 1);
    char command = 0;
    (void)!read(fromParent, &command, 1);
}

}  // namespace

OtherWorkstation::OtherWorkstation(const std::string& table, store::RecNo recno, Hold hold) {
    int toChild[2];
    int toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        // Without this the child would hold a writing end of its own command pipe, and its read
        // could not end if the parent died.
        close(toChild[1]);
        close(toParent[0]);
        if (hold == Hold::LockByte) {
            // The lock is taken after the fork because a child does not inherit F_SETLK locks. The
            // handle stays open, and so the lock held, until the child exits.
            reportAndWait(lockByte(::open(table.c_str(), O_RDWR), recno, F_SETLK), toParent[1], toChild[0]);
        } else {
            store::WorkArea area;
            bool ok = false;
            if (area.open(table, store::OpenMode::Shared)) {
                area.goTo(recno);
                ok = area.lockRecord();
            }
            reportAndWait(ok, toParent[1], toChild[0]);
        }
        // Leaves without running the parent's exit handlers or flushing its copied output buffers
        // a second time.
        _exit(0);
    }
    close(toChild[0]);
    close(toParent[1]);
    m_command = toChild[1];
    char ok = 0;
    // A child that dies before answering closes its end, so the read gives 0 and the lock counts
    // as not held.
    m_locked = read(toParent[0], &ok, 1) == 1 && ok == 1;
    close(toParent[0]);
}

OtherWorkstation::~OtherWorkstation() {
    release();
}

void OtherWorkstation::release() {
    if (m_pid <= 0) {
        return;
    }
    const char command = 'q';
    (void)!write(m_command, &command, 1);
    close(m_command);
    int status = 0;
    // Waiting for the child's end means the lock is gone when this returns.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

// An OFD lock conflicts with other handles even within one process, where F_SETLK locks would not.
RawRecordLock::RawRecordLock(const std::string& table, store::RecNo recno)
    : m_fd(::open(table.c_str(), O_RDWR)), m_locked(lockByte(m_fd, recno, F_OFD_SETLK)) {}

RawRecordLock::~RawRecordLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

}  // namespace testing_support
