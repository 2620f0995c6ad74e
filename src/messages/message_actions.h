#pragma once

#include <functional>

namespace messages {

// Stores the inputs of the received-messages window: mode 1 as a new message, mode 2 over the
// message that "&Altera" loaded. A save that cannot lock its record keeps the edit state and the
// typed text.
void WN_GRAVARECADO(int mode);
// Moves the highlighted message into the delivered messages with today's delivery stamp.
void WN_RENTREGUE();
// Deletes (marks) the highlighted message after a yes/no question.
void WN_EXCLUIRECADO();

// Test seam: while one is alive, its hook runs in every delivery after the delivered copy has been
// committed and before the received message is marked; an exception it throws stops the delivery
// there, as a failure would. The previous hook comes back when it goes.
class ScopedDeliveryInterruption {
  public:
    explicit ScopedDeliveryInterruption(std::function<void()> hook);
    ~ScopedDeliveryInterruption();
    ScopedDeliveryInterruption(const ScopedDeliveryInterruption&) = delete;
    ScopedDeliveryInterruption& operator=(const ScopedDeliveryInterruption&) = delete;

  private:
    std::function<void()> m_previous;
};

}  // namespace messages
