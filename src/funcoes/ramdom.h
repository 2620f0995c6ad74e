#pragma once

namespace funcoes {

// The bound divided by the clock's current second (1 to 59), 0 during second 0: never more than the
// bound. A negative bound is given back at once.
double WN_RAMDOM(double bound);

}  // namespace funcoes
