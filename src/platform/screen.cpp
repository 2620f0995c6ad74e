/*
 * Keeps one optional size that ScopedScreenSize sets and later restores, so nested overrides must
 * end in reverse order.
 */
#include "platform/screen.h"

namespace platform {

namespace {
std::optional<ScreenSize> g_override;
}

ScopedScreenSize::ScopedScreenSize(ScreenSize size) : m_previous(g_override) {
    g_override = size;
}

ScopedScreenSize::~ScopedScreenSize() {
    g_override = m_previous;
}

std::optional<ScreenSize> screenSizeOverride() {
    return g_override;
}

}  // namespace platform
