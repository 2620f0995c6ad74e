#include "app/main_window_actions.h"

#include "appointments/list_window.h"
#include "appointments/report_window.h"
#include "contacts/contact_delete.h"
#include "contacts/contact_editor.h"
#include "contacts/contact_view.h"
#include "contacts/phone_list.h"
#include "contacts/search.h"
#include "environment/configagenda.h"
#include "environment/reorganiza.h"
#include "funcoes/sobre.h"
#include "messages/delivered_window.h"
#include "messages/received_window.h"
#include "shell/main_window.h"
#include "shell/main_window_contents.h"

namespace app {

void plugMainWindowActions() {
    shell::MainWindowActions& actions = shell::mainWindowActions();
    actions.novoContato = [] { contacts::WN_EDITACONTATO(1); };
    actions.alteraContato = [] { contacts::WN_EDITACONTATO(2); };
    actions.consultaContato = [] { contacts::WN_CONSULTACONTATO(); };
    actions.excluiContato = [] { contacts::WN_EXCLUITEL(); };
    actions.pesquisaContato = [] { contacts::WN_PESQUISATEL(); };
    actions.imprimeTelefones = [] { contacts::WN_IMPAGENDA(); };
    actions.recados = [] { messages::WN_RECADOS(); };
    actions.recadosEntregues = [] { messages::WN_RECADOSENT(); };
    actions.agendamento = [] { appointments::WN_AGENDAMENTO(); };
    actions.configuracao = [] { environment::WN_CONFIGAGENDA(); };
    actions.reorganizacao = [] { environment::WN_REORGANIZA(); };
    actions.sobre = [] { funcoes::WN_SOBRE(shell::PRODUCT_TITLE); };
    appointments::setPrintAction([] { appointments::WN_IMPRIMEAGENDA(); });
}

}  // namespace app
