#include "appointments/appointment_delete.h"

#include <QDate>

#include "appointments/appointment_state.h"
#include "appointments/list_window.h"
#include "forms/message_pump.h"
#include "funcoes/msgbox.h"
#include "store/record_lock.h"

namespace appointments {

namespace {

QString shownDate(const std::string& yyyymmdd) {
    const QDate date = QDate::fromString(QString::fromLatin1(yyyymmdd), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace

void WN_EXAGENDAMENTO() {
    if (!listWindowExists()) {
        return;
    }
    store::WorkArea& area = agendar();
    REGAGENDAR = area.recNo();
    const store::RecNo highlighted = listValue();
    if (highlighted != 0) {
        area.goTo(highlighted);
    }
    if (highlighted == 0 || area.eof()) {
        // Nothing to delete: no lock, no question.
        area.goTo(REGAGENDAR);
    } else if (store::lockLiveRecord(area) != store::RecordLock::Taken) {
        // Also one deleted elsewhere since the list was last refreshed: refused as a held record is.
        funcoes::ERROREDE(QStringLiteral("Agendamento"));
    } else {
        const QString question = QStringLiteral("Confirme a Exclusão do Agendamento\r\n\"") +
                                 shownDate(area.getD("data")) + QLatin1Char('"');
        if (funcoes::CONFIRMA(question)) {
            area.goTo(highlighted);  // whatever the window messages run by the question did
            area.markDeleted();
            area.commit();
            area.unlock();
            area.skip(-1);
            REGAGENDAR = area.recNo();
        } else {
            area.unlock();
        }
    }
    area.goTo(REGAGENDAR);
    syncList(REGAGENDAR);
    forms::letPendingMessagesRun();
}

}  // namespace appointments
