/*
 * Writes who changed a record, and when, into the current record of a work area. Both functions
 * pick the field names by kind and take the user from NOMEUSU; neither locks nor commits, which is
 * left to the caller.
 */
#include "funcoes/usuario.h"

#include "funcoes/globais.h"
#include "platform/blanks.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/date_rules.h"
#include "store/workspace.h"

namespace funcoes {

void GRAVAUSUARIO(const QString& alias, int kind) {
    if (platform::trimBlanks(alias).isEmpty() || kind == 0) {
        return;
    }
    const char* user = nullptr;
    const char* stamp = nullptr;
    switch (kind) {
        case 1:
            user = "usuinclui";
            stamp = "dhinclui";
            break;
        case 2:
            user = "usualtera";
            stamp = "dhaltera";
            break;
        case 3:
            user = "usuexclui";
            stamp = "dhexclui";
            break;
        // An unknown kind leaves before the work area is fetched, so no field is touched.
        default:
            return;
    }
    store::WorkArea& area = store::workspace().get(alias.toStdString());
    // One reading serves both date and time, so a stamp taken around midnight stays consistent.
    const QDateTime now = platform::clock().now();
    const QString when =
        platform::formatDate(now.date()) + u' ' + now.time().toString(QStringLiteral("HH:mm"));
    area.putC(user, platform::toAnsi(NOMEUSU));
    area.putC(stamp, platform::toAnsi(when));
}

void GRAVAUSUARIOA(const QString& alias, int kind) {
    if (platform::trimBlanks(alias).isEmpty()) {
        return;  // no work area named: nothing to stamp
    }
    store::WorkArea& area = store::workspace().get(alias.toStdString());
    const char* user = kind == 1   ? "un_inclusa"
                       : kind == 2 ? "un_alterac"
                       : kind == 3 ? "un_deletad"
                                   : nullptr;
    // Other kinds skip the user field but still get the date below.
    if (user != nullptr) {
        area.putC(user, platform::toAnsi(NOMEUSU));
    }
    area.putD("un_datault", platform::dateToStored(platform::clock().today()));
}

}  // namespace funcoes
