#pragma once

// The program itself: the one place that knows every subsystem. It runs the start-up in its order,
// plugs every window into the main window and installs the program's error handler.
namespace app {

// Creates the application, installs the error handler, runs MAIN and the message loop; gives the
// process's exit code.
int runProgram(int argc, char** argv);

// The start-up: environment, tables, main window, notices; then the message loop. Returns when the
// start-up stops early or the loop ends.
void MAIN();

// MAIN's steps up to the shown main window; false when the start-up stops early (a scrambling
// constant KORVINE_FCRIPTO_K that is not a whole number stops it first, with a box and exit code 1).
bool startUp();

}  // namespace app
