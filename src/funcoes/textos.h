#pragma once

#include <QString>
#include <stdexcept>

namespace funcoes {

// The scrambling constant K: the environment variable KORVINE_FCRIPTO_K, or DEFAULT_FCRIPTO_K when it
// is not set. A value that is not a whole number throws FcriptoSettingError.
inline constexpr long long DEFAULT_FCRIPTO_K = 37;
class FcriptoSettingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
long long fcriptoConstant();

// The library's text scrambler, on the text without blanks at both ends: mode 1 adds K plus the
// position (1 for the first) to each Windows-1252 code, modulo 256; mode 2 takes them off again;
// any other mode gives an empty text.
QString FCRIPTO(const QString& text, int mode);

// The text without the accents of Portuguese (á à â ã é ê í ó ô õ ú û ü ç, in both cases; others
// stay), blanks trimmed at both ends.
QString ACERTATEXTO(const QString& text);

}  // namespace funcoes
