#pragma once

#include <QString>
#include <QStringList>

#include "store/types.h"

namespace appointments {

// The appointments report's selection window `janelaimprimeagendamento`: the period, the situation
// and the preview choice, with "&Imprime" and "&Retorna". Opens it, or brings it to the front when
// it is open already. The list window stays usable meanwhile.
void WN_IMPRIMEAGENDA();

// The situation choice changed: `lbtipodata` names the date that choice compares.
void WN_TESTATPDATA();

// Closes the selection window ("&Retorna"): "agendar" goes back to the record it stood on when the
// window opened and the list window, when open, is enabled on it again; nothing of this while an
// appointment editor is open, and nothing at all while a report runs.
void WN_FECHAIMPAGENDAMENTO();

// The window's state, fixed when it opens.
extern store::RecNo RECNOAGENDAR;
extern QStringList VETSITUACAON;
extern QStringList VETTIPODATA;

}  // namespace appointments
