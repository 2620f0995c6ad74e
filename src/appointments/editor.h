#pragma once

#include <QDate>
#include <QString>
#include <string>

class QWidget;

namespace appointments {

// Opens the appointment editor `janelaedagendamento`, a child window of the main window: mode 1 a new
// appointment, mode 2 the one highlighted in the list, held under a record lock while the editor is
// open. Brings the editor to the front when it is open already.
void WN_EDAGENDAMENTO(int mode);
// Copies the current "agendar" record into the editor's nine inputs.
void ATUALIZA();
// Handler of the situation box losing the focus: "Concluído" fills the call date and time with now,
// any other situation empties them.
void WN_GERASITUACAO();
// Leaves the editor without saving: unlocks, puts the list back on REGAGENDAR and enables it.
void WN_FECHAEDAGENDAMENTO();

bool editorExists();
QWidget* editorWindow();
int editorMode();  // 0 when the editor is not open
void releaseEditor();

// What the editor's inputs hold, as the fields take it.
struct AppointmentInput {
    std::string data;  // yyyymmdd, empty when no valid date
    QString hora;
    QString cliente;
    int tipo = 1;
    QString assunto;  // line breaks as CR LF
    QString nomefunc;
    int situacao = 1;
    std::string dataliga;
    QString horaliga;
};
AppointmentInput editorInput();
// Gives the focus to one of the editor's inputs.
void focusInput(const char* name);

}  // namespace appointments
