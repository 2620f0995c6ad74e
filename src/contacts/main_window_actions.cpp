/*
 * Fills the shell's shared table of actions with calls into the contacts routines, so the shell
 * needs no knowledge of them; the editor serves two entries, with mode 1 for new and mode 2 for
 * change.
 */
#include "contacts/main_window_actions.h"

#include "contacts/contact_delete.h"
#include "contacts/contact_editor.h"
#include "contacts/contact_view.h"
#include "contacts/search.h"
#include "shell/main_window_contents.h"

namespace contacts {

void plugMainWindowActions() {
    shell::MainWindowActions& actions = shell::mainWindowActions();
    actions.novoContato = [] { WN_EDITACONTATO(1); };
    actions.alteraContato = [] { WN_EDITACONTATO(2); };
    actions.consultaContato = [] { WN_CONSULTACONTATO(); };
    actions.excluiContato = [] { WN_EXCLUITEL(); };
    actions.pesquisaContato = [] { WN_PESQUISATEL(); };
}

}  // namespace contacts
