/*
 * Builds the store's error text and keeps two process-wide settings in relaxed atomics, which
 * threads may read during a change but which order no other data.
 */
#include <atomic>

#include "store/types.h"

namespace store {

namespace {
std::atomic<bool> g_deletedHidden{false};
std::atomic<int> g_lockLayout{1};
}  // namespace

// The base is built before the members, so the message is made before the strings are moved from.
StoreError::StoreError(std::string file, std::string cause)
    : std::runtime_error(file.empty() ? cause : file + ": " + cause),
      m_file(std::move(file)),
      m_cause(std::move(cause)) {}

void setDeletedHidden(bool hidden) {
    g_deletedHidden.store(hidden, std::memory_order_relaxed);
}
bool deletedHidden() {
    return g_deletedHidden.load(std::memory_order_relaxed);
}

void setLockLayout(int layout) {
    g_lockLayout.store(layout == 2 ? 2 : 1, std::memory_order_relaxed);
}
int lockLayout() {
    return g_lockLayout.load(std::memory_order_relaxed);
}

}  // namespace store
