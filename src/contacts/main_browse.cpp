/*
 * Gives the contacts routines access to the main window's browse by name, looked up afresh on each
 * call so that no pointer outlives the window. Without the window or the browse, reading gives 0
 * and the other calls do nothing.
 */
#include "contacts/main_browse.h"

#include "forms/data_browse.h"
#include "forms/form_registry.h"

namespace contacts {

namespace {

forms::DataBrowse* browse() {
    return forms::control<forms::DataBrowse>(QStringLiteral("janelaagenda"), QStringLiteral("browseagenda"));
}

}  // namespace

bool mainWindowExists() {
    return forms::windowExists(QStringLiteral("janelaagenda"));
}

store::RecNo browseValue() {
    forms::DataBrowse* b = mainWindowExists() ? browse() : nullptr;
    return b ? b->value() : 0;
}

void syncBrowse(store::RecNo recno) {
    if (forms::DataBrowse* b = mainWindowExists() ? browse() : nullptr) {
        // The value is set before the refresh, so the rows are redrawn around the new record.
        b->setValue(recno);
        b->setFocus();
        b->refresh();
    }
}

void refreshBrowse() {
    if (forms::DataBrowse* b = mainWindowExists() ? browse() : nullptr) {
        b->setFocus();
        b->refresh();
    }
}

}  // namespace contacts
