#pragma once

#include <QString>

namespace funcoes {

// Check digit with the weights 1, 3, 1, 3 ... from the left (EAN-13 for 12 digits).
QString GDVCB1(const QString& digitos);

// GS1 check digit (EAN-8, UPC-A, EAN-13, GTIN-14, SSCC): weight 3 on the rightmost digit.
QString GDVCB(const QString& digitos);

}  // namespace funcoes
