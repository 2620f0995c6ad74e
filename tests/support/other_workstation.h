#pragma once

// Record locks held from outside the program under test: by another process (another workstation) or
// by a handle of this process that the store knows nothing of.
#include <sys/types.h>
#include <string>

#include "store/types.h"

namespace testing_support {

// Another workstation: a child process that holds the lock of record recno of a table until it is
// told to let go (or until this goes).
class OtherWorkstation {
  public:
    enum class Hold {
        Record,    // the table opened shared through the store, the record locked as a save would
        LockByte,  // the record's lock byte taken directly: also that of a record still to be appended
    };

    OtherWorkstation(const std::string& table, store::RecNo recno, Hold hold = Hold::Record);
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    bool locked() const { return m_locked; }
    void release();

  private:
    pid_t m_pid = -1;
    int m_command = -1;
    bool m_locked = false;
};

// Holds record recno's lock byte of a table as another program's handle would (OFD lock).
class RawRecordLock {
  public:
    RawRecordLock(const std::string& table, store::RecNo recno);
    ~RawRecordLock();
    RawRecordLock(const RawRecordLock&) = delete;
    RawRecordLock& operator=(const RawRecordLock&) = delete;

    bool locked() const { return m_locked; }

  private:
    int m_fd;
    bool m_locked = false;
};

}  // namespace testing_support
