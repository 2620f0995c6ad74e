#include "environment/busca_cep.h"

#include "environment/globals.h"
#include "platform/codepage.h"

namespace environment {

QStringList cepValues(const std::string& body) {
    // Straight into the window code page: a character it lacks becomes '?'.
    const QString text = platform::fromAnsi(
        platform::toAnsi(QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()))));
    const QStringList tokens = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (tokens.size() < 7) {
        return {};
    }
    QStringList values;
    for (qsizetype i = 0; i < 7; ++i) {
        const QString& token = tokens.at(i);
        const qsizetype colon = token.indexOf(QLatin1Char(':'));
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

bool WN_VBUSCACEP(const QString& code) {
    const CepAnswer answer = consultaCep(code);
    if (answer.values.size() < 7) {
        return false;
    }
    const QStringList& v = answer.values;
    VETORCEP = QStringList{v.at(1), v.at(3), v.at(4), v.at(5), v.at(2)};
    return true;
}

}  // namespace environment
