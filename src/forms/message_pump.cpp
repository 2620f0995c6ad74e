/*
 * Runs window messages in the middle of other work and afterwards returns the open work areas to
 * their records. run() and runFor() note the places, let the messages run and put the places back;
 * tick() calls run() once the budget has passed. letPendingMessagesRun() keeps no places and
 * leaves input queued.
 */
#include "forms/message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/workspace.h"

namespace forms {

namespace {

qint64 g_budget = -1;  // -1: each pump's own

// The current record of every open work area, put back once window messages have run.
class HeldPlaces {
  public:
    HeldPlaces() : m_generation(store::workspace().generation()) {
        for (store::WorkArea* area : store::workspace().areas()) {
            m_places.push_back({area, area->recNo(), area->eof()});
        }
    }

    void putBack() const {
        if (store::workspace().generation() != m_generation) {
            return;  // opened or closed meanwhile: none of these areas may be left
        }
        for (const Place& p : m_places) {
            // An area held on record 7 and now on record 9 or at the end goes back to 7; one held
            // at the end is moved just when it is no longer there. Unmoved areas get no goTo().
            const bool moved = p.eof ? !p.area->eof() : p.area->eof() || p.area->recNo() != p.recno;
            if (moved) {
                p.area->goTo(p.eof ? 0 : p.recno);  // 0: end of table
            }
        }
    }

  private:
    struct Place {
        store::WorkArea* area;
        store::RecNo recno;
        bool eof;
    };
    std::uint64_t m_generation;
    std::vector<Place> m_places;
};

}  // namespace

void letPendingMessagesRun() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

MessagePump::MessagePump(std::chrono::milliseconds budget)
    : m_budget(g_budget >= 0 ? g_budget : budget.count()) {
    m_since.start();
}

bool MessagePump::tick() {
    // With a budget of 50 ms, a call at 49 ms returns false and one at 50 ms runs the messages.
    if (m_since.elapsed() < m_budget) {
        return false;
    }
    run();
    return true;
}

void MessagePump::run() {
    const HeldPlaces held;
    QCoreApplication::processEvents();
    held.putBack();
    // Restarted after the messages, so the time they took does not count towards the next budget.
    m_since.start();
}

void MessagePump::runFor(std::chrono::milliseconds time) {
    const HeldPlaces held;
    QEventLoop loop;
    // The loop is also the timer's context object, so the call is dropped if the loop is gone
    // before the time is up.
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
    held.putBack();
    m_since.start();
}

ScopedPumpBudget::ScopedPumpBudget(std::chrono::milliseconds budget)
    : m_previous(std::exchange(g_budget, budget.count())) {}

ScopedPumpBudget::~ScopedPumpBudget() {
    g_budget = m_previous;
}

}  // namespace forms
