#include "contacts/cep_fill.h"

#include <QCoreApplication>
#include <QDialog>

#include "contacts/contact_editor.h"
#include "environment/busca_cep.h"
#include "forms/text_box.h"
#include "globals/globals.h"
#include "platform/blanks.h"

namespace contacts {

namespace {

// The editor's boxes in the order of VETORCEP: street, district, city, state, complement.
constexpr const char* kAddressBoxes[] = {"txendereco", "txbairro", "txcidade", "txestado", "txcomplemento"};

// The code as the lookup takes it: no blanks at either end, no dashes.
QString postalCode(const QString& typed) {
    return platform::trimBlanks(typed).remove(QLatin1Char('-'));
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
