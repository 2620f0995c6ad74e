/*
 * Gives the store a waiter that calls a lock's attempt until it returns true, sleeping between
 * tries off the GUI thread and running window messages between them on it.
 */
#include "forms/lock_wait.h"

#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "forms/busy.h"
#include "forms/guarded.h"
#include "forms/message_pump.h"
#include "forms/release_all.h"

namespace forms {

namespace {

void giveUpForTheEnd() {
    if (releasingAllWindows()) {
        endProgram(0);  // only the closing of the files was left
    }
    throw WaitGivenUp();
}

void waitForLock(const std::function<bool()>& attempt, std::chrono::milliseconds interval) {
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != qApp->thread()) {
        while (!attempt()) {
            std::this_thread::sleep_for(interval);
        }
        return;
    }
    const BusyWindows busy;
    MessagePump pump;
    do {
        pump.runFor(interval);
        // Asked after the messages ran and before the next attempt, so that no lock is taken once
        // the end was asked for.
        if (BusyWindows::endAsked()) {
            giveUpForTheEnd();
        }
    } while (!attempt());
}

}  // namespace

ScopedLockWaits::ScopedLockWaits(std::chrono::milliseconds interval)
    : m_waiter([interval](const std::function<bool()>& attempt) { waitForLock(attempt, interval); }) {}

}  // namespace forms
