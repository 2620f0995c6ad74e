/*
 * Tests document numbers against their check digits, and puts punctuation into such numbers or
 * takes it out. The CPF and CGC tests share one path: trim, skip the separators by position when
 * the length is that of a punctuated number, accept a number that reads as zero, then compute two
 * modulo 11 digits and compare them with the given ones. The voter test reads only the leading
 * number and treats the remainders 0 and 1 by its own rule. Nothing is kept between calls.
 */
#include "funcoes/documentos.h"
#include "platform/blanks.h"

namespace funcoes {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Value of the digit at a 1-based position; a missing or non-digit character counts 0.
int digitAt(const QString& text, qsizetype position) {
    const qsizetype i = position - 1;
    if (i < 0 || i >= text.size() || !isAsciiDigit(text.at(i))) {
        return 0;
    }
    return text.at(i).unicode() - u'0';
}

// An empty text counts as blank.
bool isBlank(const QString& text) {
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\n')) {
            return false;
        }
    }
    return true;
}

// Whether the number the text begins with (leading blanks, a sign, digits and one decimal
// point) is zero; a text that does not begin with a number reads as zero.
bool leadingNumberIsZero(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    bool point = false;
    for (; i < text.size(); ++i) {
        // A second point or any other character ends the number: "0.0.5" reads as zero, "0.5" does
        // not.
        const QChar c = text.at(i);
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (!isAsciiDigit(c)) {
            break;
        } else if (c != QLatin1Char('0')) {
            return false;
        }
    }
    return true;
}

int checkDigit(int sum) {
    // The difference runs from 1 to 11, and 10 and 11 become 0: a sum of 102 leaves 3 and gives 8,
    // a sum of 210 leaves 1 and gives 0.
    const int digit = 11 - sum % 11;
    return digit >= 10 ? 0 : digit;
}

// Computed check digits against the given ones; only the given characters are compared.
bool sameCheckDigits(int first, int second, const QString& given) {
    // With 3 and 5 computed, a given "3" matches just as "35" does, and so does an empty one.
    return (QString::number(first) + QString::number(second)).startsWith(given);
}

// Voter check digit from a remainder: 0 for 1, 1 for 0 in the states 01 and 02.
int voterDigit(int remainder, bool firstStates) {
    if (remainder == 0) {
        return firstStates ? 1 : 0;
    }
    if (remainder == 1) {
        return 0;
    }
    return 11 - remainder;
}

QString withoutCharacters(const QString& text, QLatin1StringView removed) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!removed.contains(c)) {
            result.append(c);
        }
    }
    return result;
}

}  // namespace

bool TESTACPF(const QString& cpf) {
    const QString text = platform::trimBlanks(cpf);
    QString digits;
    QString given;
    // Fourteen characters are taken as the form 000.000.000-00; the separators at indexes 3, 7 and
    // 11 are skipped whatever they are. Any other length is read as bare digits.
    if (text.size() == 14) {
        digits = text.mid(0, 3) + text.mid(4, 3) + text.mid(8, 3) + text.mid(12, 2);
        given = text.mid(12, 2);
    } else {
        digits = text;
        given = text.mid(9, 2);
    }
    // Zero, an empty text or one that does not begin with a number passes without a check.
    if (leadingNumberIsZero(digits)) {
        return true;
    }
    int weighted = 0;
    int plain = 0;
    for (int i = 1; i <= 9; ++i) {
        const int d = digitAt(digits, i);
        // The weights run from 10 down to 2.
        weighted += d * (11 - i);
        plain += d;
    }
    const int first = checkDigit(weighted);
    // Adding the plain sum raises each weight by one, to 11 down to 3, and the first check digit
    // gets 2. For 123456789 the weighted sum is 210, so first is 0; then 210 + 45 + 0 = 255 leaves
    // 2, so second is 9.
    const int second = checkDigit(weighted + plain + 2 * first);
    return sameCheckDigits(first, second, given);
}

bool TESTACGC(const QString& cgc) {
    static constexpr int kWeights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QString text = platform::trimBlanks(cgc);
    QString digits;
    // Eighteen characters are taken as the form 00.000.000/0000-00, with separators at indexes 2,
    // 6, 10 and 15.
    if (text.size() == 18) {
        digits = text.mid(0, 2) + text.mid(3, 3) + text.mid(7, 3) + text.mid(11, 4) + text.mid(16, 2);
    } else {
        digits = text;
    }
    const QString given = digits.mid(12, 2);
    if (leadingNumberIsZero(digits)) {
        return true;
    }
    int s1 = 0;
    int s2 = 0;
    for (int i = 1; i <= 12; ++i) {
        const int d = digitAt(digits, i);
        // One table serves both sums: the first starts at its second entry (5, 4, 3 ...), the
        // second at its first (6, 5, 4 ...). For 112223330001, s1 is 102 and first is 8; s2 is
        // 104, plus 16 makes 120, and second is 1.
        s1 += d * kWeights[i];
        s2 += d * kWeights[i - 1];
    }
    const int first = checkDigit(s1);
    const int second = checkDigit(s2 + 2 * first);
    return sameCheckDigits(first, second, given);
}

bool VALIDATITULOELEITOR(const QString& titulo) {
    // Only the number the text begins with is read.
    qsizetype i = 0;
    while (i < titulo.size() && titulo.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    // Leading zeros are skipped so that padding does not count towards the 13 digits allowed
    // below.
    while (i < titulo.size() && titulo.at(i) == QLatin1Char('0')) {
        ++i;
    }
    QString number;
    for (; i < titulo.size() && isAsciiDigit(titulo.at(i)); ++i) {
        number.append(titulo.at(i));
    }
    if (number.size() > 13) {
        return false;
    }
    // Padding on the left fixes the positions: 1 to 9 the serial number, 10 and 11 the state, 12
    // and 13 the check digits. A text without a leading number becomes thirteen zeros, which pass.
    const QString d = number.rightJustified(13, QLatin1Char('0'));
    const auto digit = [&d](int position) { return digitAt(d, position); };

    const bool firstStates = d.mid(9, 2) == QLatin1StringView("01") || d.mid(9, 2) == QLatin1StringView("02");
    const int s = 2 * digit(1) + 9 * digit(2) + 8 * digit(3) + 7 * digit(4) + 6 * digit(5) + 5 * digit(6) +
                  4 * digit(7) + 3 * digit(8) + 2 * digit(9);
    const int first = voterDigit(s % 11, firstStates);
    // The second digit covers the state and the first check digit: state 01 with first digit 1
    // gives 0 + 3 + 2 = 5, hence 11 - 5 = 6.
    const int s2 = 4 * digit(10) + 3 * digit(11) + 2 * first;
    const int second = voterDigit(s2 % 11, firstStates);
    return digit(12) == first && digit(13) == second;
}

bool TESTAIE(const QString& inscricao, const QString& uf) {
    Q_UNUSED(inscricao);
    Q_UNUSED(uf);
    return true;
}

QString WN_MONTACPFCNPJ(const QString& numero) {
    // The form is chosen by length alone, and the characters are not checked. Punctuation must be
    // taken out beforehand: a punctuated CPF also has 14 characters and would be cut up as the
    // longer number.
    if (numero.size() == 11 && !isBlank(numero)) {
        return numero.mid(0, 3) + u'.' + numero.mid(3, 3) + u'.' + numero.mid(6, 3) + u'-' + numero.mid(9, 2);
    }
    if (numero.size() == 14 && !isBlank(numero)) {
        return numero.mid(0, 2) + u'.' + numero.mid(2, 3) + u'.' + numero.mid(5, 3) + u'/' +
               numero.mid(8, 4) + u'-' + numero.mid(12, 2);
    }
    // Blank input and other lengths give 14 spaces, not an empty text.
    return QString(14, QLatin1Char(' '));
}

QString WN_DESMONTACPFCNPJ(const QString& numero) {
    // Blank input gives the same 14 spaces as WN_MONTACPFCNPJ.
    if (isBlank(numero)) {
        return QString(14, QLatin1Char(' '));
    }
    return withoutCharacters(numero, QLatin1StringView(".-/"));
}

QString WN_DESMONTATELEFONE(const QString& telefone) {
    // Unlike the document numbers, a blank telephone gives an empty text.
    if (isBlank(telefone)) {
        return QString();
    }
    // Spaces inside stay: "(11) 1234-5678" becomes "11 12345678".
    return withoutCharacters(telefone, QLatin1StringView("()-"));
}

}  // namespace funcoes
