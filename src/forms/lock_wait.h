#pragma once

#include <chrono>

#include "store/os_file.h"

namespace forms {

// While alive, a lock of the store that must wait for another program's holder (a table's append
// lock, an index's lock) waits as a wait of the program: it is tried again every `interval` while the
// windows paint under a wait cursor and the person's input is dropped (BusyWindows, MessagePump). No
// box and no time limit: it lasts until the lock is granted. An end of the program asked from outside
// meanwhile gives the wait up before anything more is written: WaitGivenUp unwinds the action, and
// the end runs; while the program is already ending (its tables being closed), it ends at once. Off
// the GUI thread the lock is only tried again, without the windows.
class ScopedLockWaits {
  public:
    static constexpr std::chrono::milliseconds kInterval{50};

    explicit ScopedLockWaits(std::chrono::milliseconds interval = kInterval);
    ScopedLockWaits(const ScopedLockWaits&) = delete;
    ScopedLockWaits& operator=(const ScopedLockWaits&) = delete;

  private:
    store::OsFile::ScopedLockWaiter m_waiter;
};

}  // namespace forms
