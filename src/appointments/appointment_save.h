#pragma once

namespace appointments {

// Saves the editor ("&Grava"): mode 1 appends a new appointment, mode 2 rewrites the one being edited
// (only while this workstation still holds its lock). Then the main window's notice is recounted, the
// list goes back to the row highlighted when the editor opened and the editor closes. A check or a
// lock that fails shows its message and leaves the editor open with everything typed.
void WN_AGENDAMENTOGRAVA(int mode);

}  // namespace appointments
