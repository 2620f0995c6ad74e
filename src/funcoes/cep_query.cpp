/*
 * Asks the postal-code service about one code and cuts its reply into seven values. Only a reply
 * that is ok has its body parsed; the outcome is passed on in either case.
 */
#include "funcoes/cep_query.h"

#include "platform/codepage.h"

namespace funcoes {

QStringList cepValues(const std::string& body) {
    // Straight into the window code page: a character it lacks becomes '?'.
    const QString text = platform::fromAnsi(
        platform::toAnsi(QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()))));
    // Empty parts are kept because values are found by position; dropping one would shift those
    // after it.
    const QStringList tokens = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (tokens.size() < 7) {
        return {};
    }
    QStringList values;
    for (qsizetype i = 0; i < 7; ++i) {
        const QString& token = tokens.at(i);
        const qsizetype colon = token.indexOf(QLatin1Char(':'));
        // Only the first colon separates, so "a:b:c" gives "b:c"; a token without a colon is taken
        // whole. Tokens after the seventh are ignored.
        values.append(colon < 0 ? token : token.mid(colon + 1));
    }
    return values;
}

CepAnswer consultaCep(const QString& code) {
    const std::string path = "/ws/" + platform::percentEncode(platform::toAnsi(code)) + "/piped/";
    platform::HttpReply reply = platform::httpGet(platform::cepHost(), path);
    CepAnswer answer;
    answer.outcome = reply.outcome;
    if (reply.ok()) {
        answer.values = cepValues(reply.body);
    }
    return answer;
}

}  // namespace funcoes
