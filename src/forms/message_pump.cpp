#include "forms/message_pump.h"

#include <QCoreApplication>

namespace forms {

void letPendingMessagesRun() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

MessagePump::MessagePump(std::chrono::milliseconds budget) : m_budget(budget.count()) {
    m_since.start();
}

bool MessagePump::tick() {
    if (m_since.elapsed() < m_budget) {
        return false;
    }
    run();
    return true;
}

void MessagePump::run() {
    QCoreApplication::processEvents();
    m_since.start();
}

}  // namespace forms
