#pragma once

namespace funcoes {

// Sets VTESTAGUARDIAO: true when a running process's path holds "GBPSV.EXE" or "WARSAW" (the
// banking-security plug-in), without regard to case.
void WN_TESTAGUARDIAO();

}  // namespace funcoes
