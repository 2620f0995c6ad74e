#pragma once

namespace funcoes {

// The bound divided by the clock's current second (1 to 59), 0 during second 0; a bound of 0 or less
// gives 0 at once.
double WN_RAMDOM(double bound);

}  // namespace funcoes
