/*
 * Scans the running processes and leaves the answer in VTESTAGUARDIAO, cleared first so that an
 * earlier positive result does not survive.
 */
#include "funcoes/guardiao.h"

#include "funcoes/globais.h"
#include "platform/process_list.h"

namespace funcoes {

void WN_TESTAGUARDIAO() {
    VTESTAGUARDIAO = false;
    for (const platform::ProcessEntry& entry : platform::processSource().processes()) {
        const QString upper = entry.text.toUpper();
        if (upper.contains(QStringLiteral("GBPSV.EXE")) || upper.contains(QStringLiteral("WARSAW"))) {
            VTESTAGUARDIAO = true;
        }
    }
}

}  // namespace funcoes
