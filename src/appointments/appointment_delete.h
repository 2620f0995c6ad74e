#pragma once

namespace appointments {

// Deletes (marks) the appointment highlighted in the list after a yes/no question naming its date.
// On an empty list nothing is locked and nothing is asked.
void WN_EXAGENDAMENTO();

}  // namespace appointments
