#pragma once

#include "store/types.h"

namespace messages {

// Save mode of the received-messages window: 1 a new message, 2 over the message loaded by "&Altera".
extern int VEDITARECADO;

// Opens the received-messages window `janelarecados`, or brings it to the front when it is open.
void WN_RECADOS();
// Enters the edit state: mode 1 a new message (today's date, the time now), mode 2 the highlighted one.
void WN_EDITARECADO(int mode);
// Leaves the edit state without saving; the highlight stays where it was.
void WN_CANCELARECADO();
// Shows or hides the main window's notice from the highlighted message and closes the window.
void WN_FECHARECADOS();

// The record that the last "&Altera" loaded (0: none).
store::RecNo editedMessage();

}  // namespace messages
