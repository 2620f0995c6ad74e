#pragma once

#include <functional>

#include "store/types.h"

namespace forms {
class DataBrowse;
}

namespace appointments {

// Opens the appointments list `janelaagendamento` (a child window of the main window), or brings it
// to the front when it is open. Built disabled while an editor is open.
void WN_AGENDAMENTO();
// Leaves the list (Esc, "&Retorna"): "agendar" stays on the highlighted record. Does nothing while an
// editor is open, so that the editor's record lock is never dropped under it.
void WN_FECHAAGENDAMENTO();
// Mode 1 enables the list's five tool buttons and its browse, any other mode disables them. Always
// true; nothing happens when the list is not open.
bool BOTAOPRINC(int mode);

// The action of the list's "&Imprimir" (WN_IMPRIMEAGENDA); nothing happens while none is set.
void setPrintAction(std::function<void()> action);

bool listWindowExists();
// The list's browse `browseagendamento`, nullptr when the list is not open.
forms::DataBrowse* listBrowse();
// The record highlighted in the list, 0 when none or when the list is not open.
store::RecNo listValue();
// Puts the list on recno, gives it the focus and refreshes it (nothing when it is not open).
void syncList(store::RecNo recno);

}  // namespace appointments
