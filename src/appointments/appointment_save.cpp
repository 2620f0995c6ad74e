#include "appointments/appointment_save.h"

#include "appointments/appointment_state.h"
#include "appointments/editor.h"
#include "appointments/list_window.h"
#include "forms/message_pump.h"
#include "funcoes/msgbox.h"
#include "platform/codepage.h"
#include "shell/notices.h"
#include "store/work_area.h"

namespace appointments {

namespace {

// The inputs that must not be empty, with their messages, in the order they are checked.
bool requiredFilled(const AppointmentInput& in) {
    struct Required {
        bool empty;
        const char* text;
        const char* input;
    };
    const Required checks[] = {
        {in.data.empty(), "Data do Agendamento é obrigatória. Por favor digite-o.", "txdata"},
        {in.cliente.trimmed().isEmpty(), "O Cliente é obrigatório. Por favor digite-o.", "txcliente"},
        {in.nomefunc.trimmed().isEmpty(), "O Atendente é obrigatório. Por favor digite-o.", "txfuncio"},
    };
    for (const Required& r : checks) {
        if (r.empty) {
            funcoes::ERRO(QString::fromUtf8(r.text));
            focusInput(r.input);
            return false;
        }
    }
    return true;
}

// The record to write, current and locked by this workstation; false, after the lock message, when
// there is none.
bool recordToWrite(store::WorkArea& area, int mode) {
    if (mode == 1) {
        if (area.append()) {
            return true;
        }
    } else {
        area.goTo(REGAGENDARA);
        if (!area.eof() && area.recordLocked()) {
            return true;
        }
    }
    funcoes::ERROREDE(QStringLiteral("Agendamento"));
    focusInput("txdata");
    return false;
}

void write(store::WorkArea& area, const AppointmentInput& in) {
    area.putD("data", in.data);
    area.putC("hora", platform::toAnsi(in.hora));
    area.putC("cliente", platform::toAnsi(in.cliente));
    area.putN("tipo", in.tipo);
    area.putC("assunto", platform::toAnsi(in.assunto));
    area.putC("nomefunc", platform::toAnsi(in.nomefunc));
    area.putN("situacao", in.situacao);
    area.putD("dataliga", in.dataliga);
    area.putC("horaliga", platform::toAnsi(in.horaliga));
}

}  // namespace

void WN_AGENDAMENTOGRAVA(int mode) {
    if (!editorExists()) {
        return;
    }
    const AppointmentInput in = editorInput();
    if (!requiredFilled(in)) {
        return;
    }
    store::WorkArea& area = agendar();
    if (!recordToWrite(area, mode)) {
        return;
    }
    write(area, in);
    area.commit();
    area.unlock();

    area.setOrder(1);
    area.goTo(REGAGENDARA);
    releaseEditor();
    if (listWindowExists()) {
        shell::WN_BUSCAAGENDA();
        BOTAOPRINC(1);
        syncList(area.recNo());
    }
    forms::letPendingMessagesRun();
}

}  // namespace appointments
