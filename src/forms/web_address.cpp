/*
 * Sends an address to the opener that is set or, without one, to the desktop.
 */
#include "forms/web_address.h"

#include <QDesktopServices>
#include <QUrl>

namespace forms {

namespace {

// A local static is built on first use, so initialization order does not matter.
WebAddressOpener& opener() {
    static WebAddressOpener current;
    return current;
}

}  // namespace

bool openWebAddress(const QString& address) {
    if (opener()) {
        return opener()(address);
    }
    // Strict parsing makes a malformed address invalid instead of repairing it.
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void setWebAddressOpener(WebAddressOpener opener_) {
    opener() = std::move(opener_);
}

}  // namespace forms
