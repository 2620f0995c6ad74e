#pragma once

namespace shell {

// Creates the application, runs MAIN and the message loop; gives the process's exit code.
int runProgram(int argc, char** argv);

// The start-up: environment, tables, main window, notices; then the message loop. Returns when the
// start-up stops early or the loop ends.
void MAIN();

// MAIN's steps up to the shown main window; false when the start-up stops early.
bool startUp();

}  // namespace shell
