#pragma once

namespace contacts {

// Stores the contact editor's form: mode 1 adds a contact and leaves the editor open and cleared,
// mode 2 writes the edited contact back and closes the editor.
void WN_AGENDAGRAVA(int mode);

}  // namespace contacts
