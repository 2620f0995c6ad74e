#pragma once

namespace messages {

// Opens the delivered-messages window `janelarecadosentregue`, or brings it to the front when it is open.
void WN_RECADOSENT();
// Shows the highlighted delivered message in the inputs (the detail state); mode is always 2.
void WN_EDITARECADOEN(int mode);
// Leaves the detail state; the highlight goes back to the message that was shown.
void WN_CANCELARECADOEN();
// Closes the window, leaving the delivered table on the highlighted message.
void WN_FECHARECADOSEN();

}  // namespace messages
