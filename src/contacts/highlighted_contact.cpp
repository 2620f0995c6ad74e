/*
 * Moves "agenda" to the browse's contact, rejects a blank name before trying a lock, and turns the
 * three answers of lockLiveRecord into a result with its message.
 */
#include "contacts/highlighted_contact.h"

#include "contacts/main_browse.h"
#include "funcoes/msgbox.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "store/record_lock.h"

namespace contacts {

bool lockHighlightedContact(store::WorkArea& agenda, const QString& emptyText, const QString& refusalText) {
    agenda.goTo(browseValue());
    if (platform::isAllBlanks(platform::fromAnsi(agenda.getC("un_nometel")))) {
        funcoes::ERRO(emptyText);
        return false;
    }
    switch (store::lockLiveRecord(agenda)) {
        case store::RecordLock::Taken:
            return true;
        case store::RecordLock::Held:
            funcoes::ERRO(refusalText);
            return false;
        case store::RecordLock::Gone:
            funcoes::ERRO(emptyText);
            // The deleted contact is still among the browse's rows, so they are read again once
            // the box has been answered.
            refreshBrowse();
            return false;
    }
    return false;
}

}  // namespace contacts
