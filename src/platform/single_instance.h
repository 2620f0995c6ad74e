#pragma once

#include <QString>

namespace platform {

// The per-user runtime folder ($XDG_RUNTIME_DIR, or a private folder of the user's under /tmp):
// created when missing with mode 0700 and checked to be the user's own. Empty when unusable.
QString runtimeFolder();

// An exclusive lock on a file named after key (the executable's full path) in the runtime folder.
// The kernel frees it when the process ends, however it ends. A second lock of the same key, in
// this process or another, is refused while the first is held.
class InstanceLock {
  public:
    explicit InstanceLock(const QString& key);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only when another holder has the lock (a folder or file that cannot be used lets the
    // program start).
    bool held() const { return m_held; }
    QString filePath() const { return m_path; }

  private:
    int m_fd = -1;
    bool m_held = false;
    QString m_path;
};

// Takes the lock of key for the rest of the process; false when another copy holds it.
bool claimSingleInstance(const QString& key);

}  // namespace platform
