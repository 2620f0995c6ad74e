#pragma once

class QMainWindow;

namespace shell {

// Test hook for the end-to-end test: when KORVINE_SNAPSHOT names a folder, a moment after the main
// window is shown its contacts browse rows are written to "browseagenda.txt" there (record number,
// a tab and the name, one row a line, UTF-8) and the screen to "janelaagenda.png".
void installSnapshotHook(QMainWindow& window);

}  // namespace shell
