#include "messages/message_actions.h"

#include <utility>

#include "forms/data_browse.h"
#include "forms/date_box.h"
#include "forms/masked_box.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "funcoes/msgbox.h"
#include "messages/message_fields.h"
#include "messages/message_frame.h"
#include "messages/received_window.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/date_rules.h"
#include "shell/notices.h"
#include "store/record_lock.h"
#include "store/workspace.h"

namespace messages {

namespace {

const QString kWindow = QStringLiteral("janelarecados");

std::function<void()> g_interruption;

store::WorkArea& area(std::string_view alias) {
    return store::workspace().get(std::string(alias));
}

// The end of every routine: the highlight on the received table's current record, the notice from
// it, the browse focused and refreshed.
void finish(QWidget* w, store::WorkArea& recado) {
    forms::DataBrowse* browse = frameBrowse(w);
    browse->setValue(recado.recNo());
    shell::showMessagesNotice(!recado.eof());
    browse->setFocus();
    browse->refresh();
    forms::letPendingMessagesRun();
}

// Locks the message at the current record for a change; a message that another workstation has
// deleted since the browse was refreshed is unlocked and refused with absent, and the browse refreshed.
// Gives false after its box.
bool lockMessage(QWidget* w, store::WorkArea& recado, const QString& absent) {
    switch (store::lockLiveRecord(recado)) {
        case store::RecordLock::Taken:
            return true;
        case store::RecordLock::Held:
            recado.unlock();
            funcoes::ERROREDE(QStringLiteral("Recado"));
            return false;
        case store::RecordLock::Gone:
            funcoes::ERRO(absent);
            frameBrowse(w)->refresh();
            return false;
    }
    return false;
}

// The opening of the delivery and the deletion: the messages window's current message, locked.
// Gives nullptr, all done, where the window is not open or the message is absent or held elsewhere.
MessageFrame* lockCurrentMessage(const QString& absent) {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        forms::letPendingMessagesRun();
        return nullptr;
    }
    store::WorkArea& recado = area(kRecado);
    recado.goTo(frameBrowse(w)->value());
    if (recado.eof()) {
        funcoes::ERRO(absent);
        finish(w, recado);
        return nullptr;
    }
    if (!lockMessage(w, recado, absent)) {
        finish(w, recado);
        return nullptr;
    }
    return w;
}

void writeInputs(QWidget* w, store::WorkArea& recado) {
    for (const MessageInput& input : kInputs) {
        const QString box = QString::fromLatin1(input.box.data(), static_cast<qsizetype>(input.box.size()));
        if (auto* date = w->findChild<forms::DateBox*>(box)) {
            recado.putD(input.field, date->storedValue());
        } else if (auto* masked = w->findChild<forms::MaskedBox*>(box)) {
            // As typed, colon included; a time without a digit is stored blank.
            recado.putC(input.field, masked->isEmpty() ? std::string() : platform::toAnsi(masked->value()));
        } else if (auto* text = w->findChild<forms::TextBox*>(box)) {
            recado.putC(input.field, platform::toAnsi(text->text()));
        }
    }
}

}  // namespace

ScopedDeliveryInterruption::ScopedDeliveryInterruption(std::function<void()> hook)
    : m_previous(std::exchange(g_interruption, std::move(hook))) {}

ScopedDeliveryInterruption::~ScopedDeliveryInterruption() {
    g_interruption = std::move(m_previous);
}

void WN_GRAVARECADO(int mode) {
    MessageFrame* w = openFrame(kWindow);
    if (w == nullptr) {
        forms::letPendingMessagesRun();
        return;
    }
    store::WorkArea& recado = area(kRecado);
    store::RecordLock lock = store::RecordLock::Held;
    if (mode == 1) {
        // No lock is tried on another record when the append failed.
        if (recado.append() && recado.lockRecord()) {
            lock = store::RecordLock::Taken;
        }
    } else {
        recado.goTo(editedMessage());
        lock = store::lockLiveRecord(recado);
    }
    if (lock == store::RecordLock::Held) {
        // Nothing written; the edit state and the typed text stay for another try.
        recado.unlock();
        funcoes::ERROREDE(QStringLiteral("Recado"));
        frameBrowse(w)->refresh();
        forms::letPendingMessagesRun();
        return;
    }
    if (lock == store::RecordLock::Gone) {
        // Delivered or deleted elsewhere while it was edited: nothing to write over, and another
        // try would meet the same.
        funcoes::ERRO(QStringLiteral("Não há Recado para Alterar."));
        clearInputs(w);
        setBrowseState(w, true);
        finish(w, recado);
        return;
    }
    writeInputs(w, recado);
    recado.commit();
    recado.unlock();

    clearInputs(w);
    setBrowseState(w, true);
    finish(w, recado);
}

void WN_RENTREGUE() {
    MessageFrame* w = lockCurrentMessage(QStringLiteral("Não há Recado para Entregar."));
    if (w == nullptr) {
        return;
    }
    store::WorkArea& recado = area(kRecado);
    const store::RecNo locked = recado.recNo();
    if (!funcoes::CONFIRMA(QStringLiteral("Confirma a Entrega do Recado?"))) {
        recado.unlock();
        finish(w, recado);
        return;
    }
    // The question let window messages run: whatever they did, the message is the one locked.
    recado.goTo(locked);
    store::WorkArea& recadoen = area(kRecadoEn);
    if (!recadoen.append() || !recadoen.lockRecord()) {
        recadoen.unlock();
        recado.unlock();
        funcoes::ERROREDE(QStringLiteral("Recados entregues"));
        finish(w, recado);
        return;
    }
    recadoen.putD("data", recado.getD("data"));
    for (const char* field : {"hora", "nomeorig", "nomedest", "recado", "recebido"}) {
        recadoen.putC(field, recado.getC(field));
    }
    // One reading of the clock, so that the date and the time belong together.
    const QDateTime now = platform::clock().now();
    recadoen.putD("dataent", platform::dateToStored(now.date()));
    recadoen.putC("horaent", now.toString(QStringLiteral("HH:mm")).toStdString());
    // The copy is committed before the message is marked: a failure in between leaves it in both
    // tables, never in neither.
    recadoen.commit();
    recadoen.unlock();
    if (g_interruption) {
        g_interruption();
    }
    recado.markDeleted();
    recado.commit();
    recado.skip(-1);
    recado.unlock();
    finish(w, recado);
}

void WN_EXCLUIRECADO() {
    MessageFrame* w = lockCurrentMessage(QStringLiteral("Não há Recado para Excluir."));
    if (w == nullptr) {
        return;
    }
    store::WorkArea& recado = area(kRecado);
    const store::RecNo locked = recado.recNo();
    if (funcoes::CONFIRMA(QStringLiteral("Confirma a Exclusão do Recado?"))) {
        recado.goTo(locked);
        recado.markDeleted();
        recado.commit();
        recado.skip(-1);
    }
    recado.unlock();
    finish(w, recado);
}

}  // namespace messages
