#pragma once

#include <functional>
#include <string>

namespace store {

// What the store could not do but works on without (a file whose permission bits or group could not
// be set): told to the handler the program installs, which writes it to its error log; without one,
// to standard error.
using WarningHandler = std::function<void(const std::string& text)>;
void warn(const std::string& text);

// Installs a handler for its lifetime, then puts the previous one back.
class ScopedWarningHandler {
  public:
    explicit ScopedWarningHandler(WarningHandler handler);
    ~ScopedWarningHandler();
    ScopedWarningHandler(const ScopedWarningHandler&) = delete;
    ScopedWarningHandler& operator=(const ScopedWarningHandler&) = delete;

  private:
    WarningHandler m_previous;
};

}  // namespace store
