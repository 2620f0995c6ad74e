#include "environment/abre_arq.h"

#include "store/workspace.h"

namespace environment {

bool ABRE_ARQ() {
    return true;
}

void FECHA_ARQ() {
    store::workspace().closeAll();
}

}  // namespace environment
