#pragma once

#include <QString>
#include <functional>

namespace forms {

// Opens a web address with the desktop's default browser; false when the desktop cannot.
bool openWebAddress(const QString& address);

// Test seam: while set, addresses go to the opener instead of the desktop.
using WebAddressOpener = std::function<bool(const QString& address)>;
void setWebAddressOpener(WebAddressOpener opener);  // empty: the desktop again

}  // namespace forms
