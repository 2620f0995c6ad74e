#pragma once

namespace testing_support {

// The program-wide values the window tests start from: message boxes titled "Agenda", a 1024x748
// screen, deleted records hidden.
void setDesktopGlobals();

}  // namespace testing_support
