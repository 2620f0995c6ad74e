#include "funcoes/ramdom.h"

#include "platform/clock.h"

namespace funcoes {

double WN_RAMDOM(double bound) {
    if (bound < 0) {
        return bound;  // every quotient but the bound's own is greater
    }
    double quotient = 0;
    do {
        const int second = platform::clock().now().time().second();
        quotient = second == 0 ? 0 : bound / second;
    } while (quotient > bound);
    return quotient;
}

}  // namespace funcoes
