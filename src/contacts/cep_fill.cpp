#include "contacts/cep_fill.h"

#include <QDialog>
#include <QPointer>

#include "contacts/contact_editor.h"
#include "environment/busca_cep.h"
#include "forms/busy.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/http_get.h"

namespace contacts {

namespace {

// The editor's boxes in the order of VETORCEP: street, district, city, state, complement.
constexpr const char* kAddressBoxes[] = {"txendereco", "txbairro", "txcidade", "txestado", "txcomplemento"};

// The code as the lookup takes it: no blanks at either end, no dashes.
QString postalCode(const QString& typed) {
    return platform::trimBlanks(typed).remove(QLatin1Char('-'));
}

bool g_lookingUp = false;

struct LookupRun {
    LookupRun() { g_lookingUp = true; }
    ~LookupRun() { g_lookingUp = false; }
    LookupRun(const LookupRun&) = delete;
    LookupRun& operator=(const LookupRun&) = delete;
};

}  // namespace

void WN_PESQUISACEP() {
    const QPointer<QDialog> editor = contactEditor();
    if (editor == nullptr) {
        return;
    }
    if (g_lookingUp) {
        return;  // one lookup at a time
    }
    const auto* cep = editor->findChild<forms::TextBox*>(QStringLiteral("txcep"));
    bool found = false;
    {
        // The call returns when the lookup ends; meanwhile the windows keep painting under a wait
        // cursor and take no input, so no press is left queued for afterwards.
        const LookupRun run;
        const forms::BusyWindows busy;
        forms::MessagePump pump;
        const platform::ScopedHttpWaitHook paint([&pump] { pump.run(); }, forms::MessagePump::kBudget);
        found = environment::WN_VBUSCACEP(postalCode(cep ? cep->text() : QString()));
    }
    if (found && editor && environment::VETORCEP.size() >= 5) {
        for (qsizetype i = 0; i < 5; ++i) {
            if (auto* box = editor->findChild<forms::TextBox*>(QString::fromLatin1(kAddressBoxes[i]))) {
                box->setText(environment::VETORCEP[i]);
            }
        }
        forms::letPendingMessagesRun();
    }
    forms::letPendingMessagesRun();
}

}  // namespace contacts
