/*
 * Runs a window over the delivered messages that switches between a browse list and the detail of
 * one message. deliveredSpec describes the frame and ties its buttons to the functions below.
 * WN_EDITARECADOEN loads the row chosen in the list and remembers it in g_shown;
 * WN_CANCELARECADOEN clears the inputs and returns to that row. Without an open window, edit,
 * cancel and close do nothing.
 */
#include "messages/delivered_window.h"

#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "messages/message_fields.h"
#include "messages/message_frame.h"
#include "store/workspace.h"

namespace messages {

namespace {

const QString kWindow = QStringLiteral("janelarecadosentregue");

// The message the detail state shows (0: none); a delivery may move the table meanwhile.
store::RecNo g_shown = 0;

store::WorkArea& recadoen() {
    return store::workspace().get(std::string(kRecadoEn));
}

FrameSpec deliveredSpec() {
    FrameSpec spec;
    spec.window = kWindow;
    spec.title = QStringLiteral("Controle de Recados Entregues");
    spec.toolBar = QStringLiteral("barrareceadosentregue");
    spec.browse = QStringLiteral("browserecadosent");
    spec.alias = std::string(kRecadoEn);
    spec.toolButtons = {
        {"botaoedita", "&Altera", "BMPEDITA", [] { WN_EDITARECADOEN(2); }, false},
        {"botaosaida", "&Retorna", "BMPRETORNA", [] { WN_FECHARECADOSEN(); }, true},
    };
    spec.ownerButtons = {
        {"botaocancelarecado", "Cancela", "BMPCANCELA", "Cancela o Recado", [] { WN_CANCELARECADOEN(); }},
    };
    spec.close = [] { WN_FECHARECADOSEN(); };
    return spec;
}

}  // namespace

void WN_RECADOSENT() {
    // A second call only raises the open window; g_shown and the frame's state stay as they were.
    if (QWidget* open = openFrame(kWindow)) {
        bringToFront(open);
        return;
    }
    g_shown = 0;
    MessageFrame* w = buildFrame(deliveredSpec());
    setBrowseState(w, true);
    highlight(w, recadoen().recNo());
    showFrame(w);
}

void WN_EDITARECADOEN(int /*mode*/) {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        return;
    }
    store::WorkArea& area = recadoen();
    area.goTo(frameBrowse(w)->value());
    // Cleared first, so a position past the end of the table leaves 0 and the inputs unloaded.
    g_shown = 0;
    if (!area.eof()) {
        loadInputs(w, area);
        g_shown = area.recNo();
    }
    setBrowseState(w, false);
    focusInput(w, "txdata");
    forms::letPendingMessagesRun();
}

void WN_CANCELARECADOEN() {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        return;
    }
    clearInputs(w);
    setBrowseState(w, true);
    // 0 means no record was loaded, so the table's current one is highlighted instead.
    highlight(w, g_shown != 0 ? g_shown : recadoen().recNo());
    forms::letPendingMessagesRun();
}

void WN_FECHARECADOSEN() {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        return;
    }
    // The browse is read before the release, while it still exists, and the table is left on its
    // row.
    recadoen().goTo(frameBrowse(w)->value());
    forms::releaseWindow(w);
}

}  // namespace messages
