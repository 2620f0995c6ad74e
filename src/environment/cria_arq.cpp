#include "environment/cria_arq.h"

namespace environment {

void CRIA_ARQ() {}

}  // namespace environment
