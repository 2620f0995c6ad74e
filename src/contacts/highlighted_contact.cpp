#include "contacts/highlighted_contact.h"

#include "contacts/main_browse.h"
#include "funcoes/msgbox.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "store/work_area.h"

namespace contacts {

bool lockHighlightedContact(store::WorkArea& agenda, const QString& emptyText, const QString& refusalText) {
    agenda.goTo(browseValue());
    if (platform::isAllBlanks(platform::fromAnsi(agenda.getC("un_nometel")))) {
        funcoes::ERRO(emptyText);
        return false;
    }
    if (!agenda.lockRecord()) {
        funcoes::ERRO(refusalText);
        return false;
    }
    agenda.refresh();
    if (agenda.deleted()) {
        agenda.unlock();
        funcoes::ERRO(refusalText);
        refreshBrowse();
        return false;
    }
    return true;
}

}  // namespace contacts
