#pragma once

#include <QElapsedTimer>
#include <chrono>

namespace forms {

// Lets pending window messages run (painting, timers, deferred deletions) while the person's keys and
// clicks stay queued until the caller is back in the event loop: the closing step of a window routine,
// through which no other action can start inside this one.
void letPendingMessagesRun();

// Lets pending window messages run from inside a long loop on a time budget: the loop calls tick() on
// every turn, and the messages run when the budget has passed since they last ran, so the windows
// keep painting however few turns end in something to show. Input is let in too: use it under a
// BusyWindows, which drops it. Whatever the messages do (a browse resized, shown or refreshed), every
// open work area is back on its record afterwards: a walk of the loop's keeps its place.
class MessagePump {
  public:
    static constexpr std::chrono::milliseconds kBudget{50};

    explicit MessagePump(std::chrono::milliseconds budget = kBudget);

    // Runs the pending messages when the budget has passed; true when they ran.
    bool tick();
    // Runs them now and starts the budget again.
    void run();
    // Runs messages as they come for `time`, sleeping while there are none, and starts the budget again.
    void runFor(std::chrono::milliseconds time);

  private:
    QElapsedTimer m_since;
    qint64 m_budget;
};

// Test seam: while alive, every MessagePump made meanwhile runs the messages on this budget (0: on
// every tick), whatever its own.
class ScopedPumpBudget {
  public:
    explicit ScopedPumpBudget(std::chrono::milliseconds budget);
    ~ScopedPumpBudget();
    ScopedPumpBudget(const ScopedPumpBudget&) = delete;
    ScopedPumpBudget& operator=(const ScopedPumpBudget&) = delete;

  private:
    qint64 m_previous;
};

}  // namespace forms
