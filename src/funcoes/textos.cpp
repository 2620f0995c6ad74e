/*
 * Scrambles texts and removes accents. FCRIPTO shifts each byte by the constant from
 * fcriptoConstant plus the byte's position; ACERTATEXTO swaps letters through two parallel
 * strings.
 */
#include "funcoes/textos.h"

#include <cstdlib>

#include "platform/blanks.h"
#include "platform/codepage.h"

namespace funcoes {

long long fcriptoConstant() {
    const char* value = std::getenv("KORVINE_FCRIPTO_K");
    if (value == nullptr) {
        return DEFAULT_FCRIPTO_K;
    }
    bool whole = false;
    // An empty value also fails the conversion and throws, unlike an unset variable.
    const long long k = QString::fromLocal8Bit(value).trimmed().toLongLong(&whole);
    if (!whole) {
        throw FcriptoSettingError(
            QStringLiteral(
                "A variável de ambiente KORVINE_FCRIPTO_K deve ser um número inteiro; o valor \"%1\" "
                "foi recusado.")
                .arg(QString::fromLocal8Bit(value))
                .toStdString());
    }
    return k;
}

QString FCRIPTO(const QString& text, int mode) {
    if (mode != 1 && mode != 2) {
        return QString();
    }
    const long long k = fcriptoConstant() % 256;
    std::string bytes = platform::toAnsi(platform::trimBlanks(text));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const long long shift = (k + static_cast<long long>((i + 1) % 256)) * (mode == 1 ? 1 : -1);
        // With K 37, 'A' (65) in first place becomes 65 + 38 = 103, 'g'; mode 2 takes the 38 off
        // again. Adding 512 keeps the sum from going below zero, where % would give a negative
        // code.
        const long long code = (static_cast<unsigned char>(bytes[i]) + shift % 256 + 512) % 256;
        bytes[i] = static_cast<char>(code);
    }
    return platform::fromAnsi(bytes);
}

QString ACERTATEXTO(const QString& text) {
    // Both strings must keep the same length and order, as an index found in one picks the letter
    // in the other.
    static const QString from = QStringLiteral("áàâãéêíóôõúûüçÁÀÂÃÉÊÍÓÔÕÚÛÜÇ");
    static const QString to = QStringLiteral("aaaaeeiooouuucAAAAEEIOOOUUUC");
    QString plain = text;
    for (QChar& c : plain) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0) {
            c = to.at(at);
        }
    }
    return platform::trimBlanks(plain);
}

}  // namespace funcoes
