// Program entry: the shell runs the start-up and the message loop.
#include "shell/korvine.h"

int main(int argc, char** argv) {
    return shell::runProgram(argc, argv);
}
