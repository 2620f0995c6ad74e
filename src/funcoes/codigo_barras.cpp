#include "funcoes/codigo_barras.h"

namespace funcoes {

namespace {

int digitValue(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - u'0' : 0;
}

QString toNextTen(qint64 total) {
    return QString::number((10 - total % 10) % 10);
}

}  // namespace

QString GDVCB1(const QString& digitos) {
    qint64 total = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // Position i + 1: odd positions count once, even ones three times.
        total += qint64{digitValue(digitos.at(i))} * (i % 2 == 0 ? 1 : 3);
    }
    return toNextTen(total);
}

QString GDVCB(const QString& digitos) {
    qint64 odd = 0;
    qint64 even = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        (i % 2 == 0 ? odd : even) += digitValue(digitos.at(i));
    }
    // The rightmost digit always takes the weight 3.
    const qint64 total = digitos.size() % 2 == 1 ? 3 * odd + even : 3 * even + odd;
    return toNextTen(total);
}

}  // namespace funcoes
