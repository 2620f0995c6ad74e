#pragma once

namespace forms {

// When the desktop brings back a minimised program (its main window restored or activated), the modal
// window that was open comes back with it, on top of its parent, with the focus where it was; without
// this a window manager that restores only the parent leaves the program waiting on a hidden window.
// Installed once for the whole program; further calls do nothing.
void bringModalWindowsBack();

}  // namespace forms
