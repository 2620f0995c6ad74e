#pragma once

namespace app {

// Puts every window behind the main window's menu items, tool buttons and contacts browse.
void plugMainWindowActions();

}  // namespace app
