#pragma once

namespace shell {

// Creates the application, runs MAIN and the message loop; gives the process's exit code.
int runProgram(int argc, char** argv);

}  // namespace shell
