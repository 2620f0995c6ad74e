#pragma once

#include <QString>

namespace environment {

// Asks the service about code; when the answer is usable, replaces VETORCEP by street, district, city,
// state and complement and gives true. Otherwise VETORCEP stays as it was. Shows no message.
bool WN_VBUSCACEP(const QString& code);

}  // namespace environment
