#pragma once

#include <QDate>
#include <QString>
#include <concepts>
#include <variant>

// The program's message boxes, titled with environment::C_ABREVPROG.
namespace funcoes {

// A record identification for ERROREDE: text, number, date or logical.
class RecordId {
  public:
    RecordId() = default;
    RecordId(const QString& text) : m_value(text) {}  // implicit on purpose
    RecordId(const char* text) : m_value(QString::fromUtf8(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) RecordId(T number) : m_value(static_cast<qint64>(number)) {}
    RecordId(double number) : m_value(number) {}
    RecordId(bool logical) : m_value(logical) {}
    RecordId(QDate date) : m_value(date) {}

    // The identification as shown; empty when it counts as absent (blank text, zero, false, empty date).
    QString text() const;

  private:
    std::variant<std::monostate, QString, qint64, double, bool, QDate> m_value;
};

// Information box; a missing or blank text gives "Ocorreu um erro no sistema!".
void ERRO(const QString& text = QString());

// Yes/No question, on top; true for Yes. With noFirst: a beep and No preselected.
bool CONFIRMA(const QString& text = QString(), bool noFirst = false);

// Stop box, on top: a record (kind 1) or a file (kind 2) of the table could not be locked.
void ERROREDE(const QString& tableWord = QString(), int kind = 1, const RecordId& id = RecordId());

// Exclamation box; a missing or blank text gives "Ocorreu um erro grave no sistema!".
void ERROFATAL(const QString& text = QString());

// OK/Cancel question, on top; true for OK.
bool OKCANCELA(const QString& text = QString());

}  // namespace funcoes
