#include "platform/screen.h"

namespace platform {

namespace {
std::optional<ScreenSize> g_override;
}

void setScreenSizeOverride(std::optional<ScreenSize> size) {
    g_override = size;
}

std::optional<ScreenSize> screenSizeOverride() {
    return g_override;
}

}  // namespace platform
