// Program entry: the composition root runs the start-up and the message loop.
#include "app/korvine.h"

int main(int argc, char** argv) {
    return app::runProgram(argc, argv);
}
