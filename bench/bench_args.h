#pragma once

// The start of the window benchmarks' main(): windows drawn off screen unless a platform is chosen,
// and the table size option taken out of the arguments before the benchmark library reads them.
#include <cstdlib>
#include <cstring>

namespace bench {

inline void offscreenByDefault() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

// Each "--big=N" sets big to N and is taken out; the other arguments keep their order.
inline void takeBig(int& argc, char** argv, long& big) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--big=", 6) == 0) {
            big = std::atol(argv[i] + 6);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace bench
