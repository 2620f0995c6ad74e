#pragma once

#include <functional>

namespace forms {

// The one orderly end of the program: runs the release handler of every open window (the other
// windows' first, the main window's last), frees the windows, closes all tables and ends the
// process with exit code 0. Does not return (unless a test has set an end hook).
void releaseAllWindows();
bool releasingAllWindows();  // true from the start of releaseAllWindows()

// Ends the process at once with code (output flushed, nothing else run).
void endProgram(int code);

// Test seam: while a ScopedEndProgramHook is alive, endProgram() calls its hook and returns instead
// of ending the process, and the release of all windows may run again.
using EndProgramHook = std::function<void(int code)>;
class ScopedEndProgramHook {
  public:
    explicit ScopedEndProgramHook(EndProgramHook hook);
    ~ScopedEndProgramHook();
    ScopedEndProgramHook(const ScopedEndProgramHook&) = delete;
    ScopedEndProgramHook& operator=(const ScopedEndProgramHook&) = delete;

  private:
    EndProgramHook m_previous;
};

}  // namespace forms
