#pragma once

#include <optional>

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Test seam: a fixed size used in place of the primary screen's (the GUI layer measures the screen
// itself; this layer has no access to it).
void setScreenSizeOverride(std::optional<ScreenSize> size);
std::optional<ScreenSize> screenSizeOverride();

}  // namespace platform
