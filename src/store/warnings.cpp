/*
 * Keeps one process-wide handler for warning text, swaps it for the life of a scope object, and
 * falls back to stderr when none is set.
 */
#include "store/warnings.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace store {

namespace {
std::mutex g_mutex;
WarningHandler g_handler;
}  // namespace

void warn(const std::string& text) {
    WarningHandler handler;
    {
        const std::lock_guard lock(g_mutex);
        // Copied under the lock but called after it is released, so a handler may itself call
        // warn() without deadlock.
        handler = g_handler;
    }
    if (handler)
        handler(text);
    else
        std::fprintf(stderr, "korvine: %s\n", text.c_str());
}

ScopedWarningHandler::ScopedWarningHandler(WarningHandler handler) {
    const std::lock_guard lock(g_mutex);
    m_previous = std::exchange(g_handler, std::move(handler));
}

ScopedWarningHandler::~ScopedWarningHandler() {
    const std::lock_guard lock(g_mutex);
    g_handler = std::move(m_previous);
}

}  // namespace store
