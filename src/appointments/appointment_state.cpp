#include "appointments/appointment_state.h"

#include "store/workspace.h"

namespace appointments {

store::RecNo REGAGENDAR = 0;
store::RecNo REGAGENDARA = 0;

store::WorkArea& agendar() {
    return store::workspace().get("agendar");
}

}  // namespace appointments
