#pragma once

namespace contacts {

// Action of the editor's "Busca Cep" button: looks up the code typed in `txcep` and, when the lookup
// succeeds, fills the street, district, city, state and complement boxes from VETORCEP.
void WN_PESQUISACEP();

}  // namespace contacts
