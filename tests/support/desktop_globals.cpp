/*
 * Overwrites global values and the store's deleted-record setting; nothing here restores them, so
 * later tests inherit them.
 */
#include "support/desktop_globals.h"

#include "globals/globals.h"
#include "store/types.h"

namespace testing_support {

void setDesktopGlobals() {
    environment::C_ABREVPROG = QStringLiteral("Agenda");
    environment::LJANELA = 1024;
    environment::AJANELA = 748;
    store::setDeletedHidden(true);
}

}  // namespace testing_support
