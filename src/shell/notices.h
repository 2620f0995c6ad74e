#pragma once

namespace shell {

// Shows or hides the main window's notice of pending messages.
void WN_BUSCARECADO();
// Shows or hides the notice of pending messages, as the messages windows decide it.
void showMessagesNotice(bool shown);
// Shows or hides the main window's notice of today's open appointments.
void WN_BUSCAAGENDA();

}  // namespace shell
