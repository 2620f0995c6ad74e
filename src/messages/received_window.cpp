/*
 * Opens, edits and closes the window of received messages on top of the shared frame. The buttons
 * call the routines here or in message_actions.h, and what passes between them is kept in
 * VEDITARECADO and g_edited: WN_EDITARECADO sets both, and the save reads them when Grava is
 * clicked. The browse and the work area hold separate positions, so altering and closing first
 * move the area to the browse's value.
 */
#include "messages/received_window.h"

#include "forms/data_browse.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/masked_box.h"
#include "forms/message_pump.h"
#include "messages/message_actions.h"
#include "messages/message_fields.h"
#include "messages/message_frame.h"
#include "platform/clock.h"
#include "shell/notices.h"
#include "store/workspace.h"

namespace messages {

int VEDITARECADO = 1;

namespace {

const QString kWindow = QStringLiteral("janelarecados");

// A record number of its own, so that the save goes back to this message even if the area has
// moved since.
store::RecNo g_edited = 0;

store::WorkArea& recado() {
    return store::workspace().get(std::string(kRecado));
}

FrameSpec receivedSpec() {
    FrameSpec spec;
    spec.window = kWindow;
    spec.title = QStringLiteral("Controle de Recados");
    spec.toolBar = QStringLiteral("barrarecados");
    spec.browse = QStringLiteral("browserecados");
    spec.alias = std::string(kRecado);
    spec.toolButtons = {
        {"botaonovo", "&Novo", "BMPNOVO", [] { WN_EDITARECADO(1); }, false},
        {"botaoedita", "&Altera", "BMPEDITA", [] { WN_EDITARECADO(2); }, false},
        {"botaoexclui", "&Exclui", "BMPEXCLUI", [] { WN_EXCLUIRECADO(); }, true},
        {"botaoentregue", "En&tregue", "BMPEDITA", [] { WN_RENTREGUE(); }, true},
        {"botaosaida", "&Retorna", "BMPRETORNA", [] { WN_FECHARECADOS(); }, true},
    };
    spec.ownerButtons = {
        {"botaogravarecado", "Grava", "BMPGRAVA", "Grava o Recado", [] { WN_GRAVARECADO(VEDITARECADO); }},
        {"botaocancelarecado", "Cancela", "BMPCANCELA", "Cancela o Recado", [] { WN_CANCELARECADO(); }},
    };
    spec.close = [] { WN_FECHARECADOS(); };
    return spec;
}

}  // namespace

store::RecNo editedMessage() {
    return g_edited;
}

void WN_RECADOS() {
    // Returning before the reset keeps an edit in progress; with VEDITARECADO back at 1, Grava
    // would append an altered message as a new one.
    if (QWidget* open = openFrame(kWindow)) {
        bringToFront(open);
        return;
    }
    VEDITARECADO = 1;
    g_edited = 0;
    MessageFrame* w = buildFrame(receivedSpec());
    setBrowseState(w, true);
    highlight(w, recado().recNo());
    showFrame(w);
}

void WN_EDITARECADO(int mode) {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        return;
    }
    store::WorkArea& area = recado();
    if (mode == 2) {
        area.goTo(frameBrowse(w)->value());
        if (!area.eof()) {
            loadInputs(w, area);
            VEDITARECADO = 2;
            g_edited = area.recNo();
        } else {
            // No record under the highlight: the edit state opens all the same, and a save then
            // appends a new message.
            VEDITARECADO = 1;
            g_edited = 0;
        }
    } else {
        clearInputs(w);
        // One reading serves both boxes; two could straddle midnight and pair the old date with
        // 00:00.
        const QDateTime now = platform::clock().now();
        if (auto* data = w->findChild<forms::DateBox*>(QStringLiteral("txdata"))) {
            data->setDate(now.date());
        }
        if (auto* hora = w->findChild<forms::MaskedBox*>(QStringLiteral("txhora"))) {
            hora->setValue(now.toString(QStringLiteral("HH:mm")));
        }
        VEDITARECADO = 1;
        g_edited = 0;
    }
    setBrowseState(w, false);
    focusInput(w, "txdata");
    forms::letPendingMessagesRun();
}

void WN_CANCELARECADO() {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        return;
    }
    clearInputs(w);
    setBrowseState(w, true);
    highlight(w, recado().recNo());
    forms::letPendingMessagesRun();
}

void WN_FECHARECADOS() {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        return;
    }
    store::WorkArea& area = recado();
    // Has to come before releaseWindow, as the browse goes with its window; the next WN_RECADOS
    // highlights the area's current record.
    area.goTo(frameBrowse(w)->value());
    shell::showMessagesNotice(!area.eof());
    forms::releaseWindow(w);
}

}  // namespace messages
