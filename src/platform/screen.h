#pragma once

#include <optional>

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// A fixed size used in place of the primary screen's while a ScopedScreenSize is alive (the GUI layer
// measures the screen itself; this layer has no access to it).
std::optional<ScreenSize> screenSizeOverride();

// Test seam: size stands for the primary screen's for its lifetime.
class ScopedScreenSize {
  public:
    explicit ScopedScreenSize(ScreenSize size);
    ~ScopedScreenSize();
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

  private:
    std::optional<ScreenSize> m_previous;
};

}  // namespace platform
