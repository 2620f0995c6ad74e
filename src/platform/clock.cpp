/*
 * Hands out the time through one global pointer; each override remembers the pointer it found, so
 * overrides have to end in the reverse order of their start.
 */
#include "platform/clock.h"

namespace platform {

namespace {
const Clock* g_clock = nullptr;
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

const Clock& clock() {
    static const SystemClock system;
    return g_clock != nullptr ? *g_clock : system;
}

ScopedClock::ScopedClock(const Clock& c) : m_previous(g_clock) {
    g_clock = &c;
}

ScopedClock::~ScopedClock() {
    g_clock = m_previous;
}

ManualClock::ManualClock(const QDateTime& start) : m_now(start), m_previous(g_clock) {
    g_clock = this;
}

ManualClock::~ManualClock() {
    g_clock = m_previous;
}

QDateTime ManualClock::now() const {
    // The step shows from the next reading on.
    const QDateTime reading = m_now;
    m_now = m_now.addMSecs(m_step);
    return reading;
}

}  // namespace platform
