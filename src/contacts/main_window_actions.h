#pragma once

namespace contacts {

// Puts the contacts routines behind the main window's "&Novo", "&Altera", "&Consulta", "&Exclui" and
// "&Pesquisa" buttons and the contacts browse's Enter and double-click.
void plugMainWindowActions();

}  // namespace contacts
