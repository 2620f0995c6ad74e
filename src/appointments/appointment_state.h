#pragma once

#include "store/types.h"

namespace store {
class WorkArea;
}

namespace appointments {

// Program-wide record numbers shared by the list and the editor (0: none set yet).
// REGAGENDAR: the appointment to return to (the editor's cancel, the deletion).
// REGAGENDARA: the appointment highlighted when the editor opened (where a save puts the list).
extern store::RecNo REGAGENDAR;
extern store::RecNo REGAGENDARA;

// The appointments work area "agendar", found by its alias.
store::WorkArea& agendar();

}  // namespace appointments
