#include "shell/korvine.h"

#include <QApplication>

namespace shell {

int runProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}

}  // namespace shell
