#pragma once

#include "store/types.h"

// The main window's contacts browse as the contacts windows reach it: by name, and only
// after testing that the main window exists.
namespace contacts {

bool mainWindowExists();
// Value of `browseagenda` (record number of the highlighted contact); 0 without the main window.
store::RecNo browseValue();
// Sets `browseagenda` on recno, gives it the focus and refreshes it.
void syncBrowse(store::RecNo recno);
// Re-reads the browse's rows and gives it the focus, leaving its value alone.
void refreshBrowse();

}  // namespace contacts
