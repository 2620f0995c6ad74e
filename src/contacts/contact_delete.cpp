/*
 * Marks the highlighted contact as deleted, holding its record lock from before the question until
 * after the commit. Once the main window is known to exist, every way out re-syncs the browse with
 * the position of "agenda".
 */
#include "contacts/contact_delete.h"

#include "contacts/contact_fields.h"
#include "contacts/main_browse.h"
#include "forms/message_pump.h"
#include "funcoes/msgbox.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "store/record_lock.h"
#include "store/workspace.h"

namespace contacts {

namespace {

void resync(store::WorkArea& agenda) {
    syncBrowse(agenda.recNo());
    forms::letPendingMessagesRun();
}

}  // namespace

void WN_EXCLUITEL() {
    if (!mainWindowExists()) {
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    const QString nothing = QStringLiteral("Não há Contato para Excluir ou o Contato não foi selecionado.");
    // Zero stands for no highlighted contact and is turned away before any move or lock.
    const store::RecNo value = browseValue();
    if (value == 0) {
        funcoes::ERRO(nothing);
        resync(agenda);
        return;
    }
    agenda.goTo(value);
    // Locked before asking, so that another workstation cannot change the contact while the
    // question is open.
    switch (store::lockLiveRecord(agenda)) {
        case store::RecordLock::Taken:
            break;
        case store::RecordLock::Held:
            funcoes::ERROREDE(QStringLiteral("Agenda"));
            resync(agenda);
            return;
        case store::RecordLock::Gone:
            // Also one that another workstation deleted since the browse was refreshed.
            funcoes::ERRO(nothing);
            resync(agenda);
            return;
    }
    const QString name = platform::trimBlanks(platform::fromAnsi(agenda.getC("un_nometel")));
    if (funcoes::CONFIRMA(QStringLiteral("Confirma a Exclusão do Contato\r\n") + name)) {
        agenda.goTo(value);  // whatever the window messages run by the question did
        agenda.markDeleted();
        agenda.commit();
        // Steps off the marked record, so the re-sync aims at the one before it.
        agenda.skip(-1);
    }
    // Reached after either answer, so a refusal leaves no lock behind.
    agenda.unlock();
    resync(agenda);
}

}  // namespace contacts
