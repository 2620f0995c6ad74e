#include "shell/notices.h"

namespace shell {

void WN_BUSCARECADO() {}

void WN_BUSCAAGENDA() {}

}  // namespace shell
