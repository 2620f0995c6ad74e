/*
 * Builds the program's message boxes and turns their answers into plain results. The public
 * functions choose wording, icon and buttons and pass them to show, which fills one request and
 * hands it to the form library. ERROREDE also relies on RecordId::text, whose empty result means
 * there is no identification to print.
 */
#include "funcoes/msgbox.h"

#include "forms/message_box.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "platform/date_rules.h"

#include <cmath>

namespace funcoes {

namespace {

using forms::MessageRequest;
using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

bool isBlank(const QString& text) {
    return platform::trimBlanks(text).isEmpty();
}

MsgResult show(const QString& text, MsgIcon icon, MsgButtons buttons, bool onTop, int defaultButton = 0,
               bool beep = false, bool closable = true) {
    MessageRequest request;
    request.title = environment::C_ABREVPROG;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.onTop = onTop;
    request.beep = beep;
    request.closable = closable;
    return forms::showMessage(request);
}

// Decimal text with at most ten places and no trailing zeros: 12.5 is first 12.5000000000, then
// 12.5. NaN and infinities give an empty text, which ERROREDE treats as no identification.
QString decimalText(double number) {
    if (std::isnan(number) || std::isinf(number)) {
        return QString();
    }
    // Below 1e15 a whole double is exact and fits qint64, so the cast loses nothing.
    if (number == std::trunc(number) && std::fabs(number) < 1e15) {
        return QString::number(static_cast<qint64>(number));
    }
    QString text = QString::number(number, 'f', 10);
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    // A tiny value such as 1e-11 has come down to "0." here and ends as "0".
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

}  // namespace

QString RecordId::text() const {
    struct Visitor {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(const QString& t) const { return platform::trimBlanks(t); }
        QString operator()(qint64 n) const { return n == 0 ? QString() : QString::number(n); }
        QString operator()(double n) const { return n == 0.0 ? QString() : decimalText(n); }
        QString operator()(bool b) const { return b ? QStringLiteral("VERDADEIRO") : QString(); }
        QString operator()(QDate d) const { return d.isValid() ? platform::formatDate(d) : QString(); }
    };
    return std::visit(Visitor{}, m_value);
}

// Shows the text trimmed, unlike CONFIRMA and ERROFATAL, which trim only to test for blankness.
void ERRO(const QString& text) {
    QString message = platform::trimBlanks(text);
    if (message.isEmpty()) {
        message = QStringLiteral("Ocorreu um erro no sistema!");
    }
    show(message, MsgIcon::Information, MsgButtons::Ok, false);
}

bool CONFIRMA(const QString& text, bool noFirst) {
    const QString question = isBlank(text) ? QStringLiteral("Confirma o processo?") : text;
    // The box is not closable, and a result other than Yes counts as No. Buttons count from 0, so
    // 1 preselects No.
    const MsgResult answer =
        show(question, MsgIcon::Question, MsgButtons::YesNo, true, noFirst ? 1 : 0, noFirst, false);
    return answer == MsgResult::Yes;
}

void ERROREDE(const QString& tableWord, int kind, const RecordId& id) {
    // A kind other than 1 or 2 is reported as a record.
    if (kind < 1 || kind > 2) {
        kind = 1;
    }
    const QString word =
        isBlank(tableWord) ? QStringLiteral("Ocorreu um erro na rede!") : platform::ansiUpper(tableWord);
    const QString start = QStringLiteral("Ocorreu um erro na rede. O ");
    QString message;
    if (kind == 2) {
        message = start + QStringLiteral("\"ARQUIVO\" de ") + word + QStringLiteral(" não pode ser travado.");
    } else {
        // Only a record is identified: the number 15 adds " Registro nº [ 15 ]", while 0 or a
        // blank text adds nothing.
        const QString ident = id.text();
        message = start + QStringLiteral("\"REGISTRO\" de ") + word;
        if (!ident.isEmpty()) {
            message += QStringLiteral(" Registro nº [ ") + ident + QStringLiteral(" ]");
        }
        message += QStringLiteral(" não pôde ser travado.");
    }
    show(message, MsgIcon::Stop, MsgButtons::Ok, true);
}

void ERROFATAL(const QString& text) {
    const QString message = isBlank(text) ? QStringLiteral("Ocorreu um erro grave no sistema!") : text;
    show(message, MsgIcon::Exclamation, MsgButtons::Ok, false);
}

// There is no default wording here: a blank text is passed on as it is.
bool OKCANCELA(const QString& text) {
    return show(text, MsgIcon::Question, MsgButtons::OkCancel, true) == MsgResult::Ok;
}

}  // namespace funcoes
