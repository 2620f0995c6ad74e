#include "contacts/cep_fill.h"

#include <QCoreApplication>
#include <QDialog>

#include "contacts/contact_editor.h"
#include "environment/busca_cep.h"
#include "forms/text_box.h"
#include "globals/globals.h"

namespace contacts {

namespace {

// The editor's boxes in the order of VETORCEP: street, district, city, state, complement.
constexpr const char* kAddressBoxes[] = {"txendereco", "txbairro", "txcidade", "txestado", "txcomplemento"};

// The code as the lookup takes it: no blanks at either end, no dashes.
QString postalCode(const QString& typed) {
    qsizetype first = 0;
    qsizetype last = typed.size();
    while (first < last && typed[first] == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && typed[last - 1] == QLatin1Char(' ')) {
        --last;
    }
    return typed.mid(first, last - first).remove(QLatin1Char('-'));
}

}  // namespace

void WN_PESQUISACEP() {
    QDialog* editor = contactEditor();
    if (editor == nullptr) {
        return;
    }
    const auto* cep = editor->findChild<forms::TextBox*>(QStringLiteral("txcep"));
    if (environment::WN_VBUSCACEP(postalCode(cep ? cep->text() : QString())) &&
        environment::VETORCEP.size() >= 5) {
        for (qsizetype i = 0; i < 5; ++i) {
            if (auto* box = editor->findChild<forms::TextBox*>(QString::fromLatin1(kAddressBoxes[i]))) {
                box->setText(environment::VETORCEP[i]);
            }
        }
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

}  // namespace contacts
