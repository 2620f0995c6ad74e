/*
 * Sets the main window's two notices from what the tables hold. Without a main window the
 * functions return before touching a table, and a label that is not found is passed over. The
 * messages check leaves its table at the top, while the appointments check puts its table back
 * where it stood.
 */
#include "shell/notices.h"

#include <QLabel>

#include "forms/form_registry.h"
#include "platform/clock.h"
#include "store/workspace.h"

namespace shell {

namespace {

const QString kMainWindow = QStringLiteral("janelaagenda");

QLabel* notice(const char* name) {
    return forms::control<QLabel>(kMainWindow, QString::fromLatin1(name));
}

}  // namespace

void WN_BUSCARECADO() {
    if (!forms::windowExists(kMainWindow)) {
        return;
    }
    store::WorkArea& recado = store::workspace().get("recado");
    recado.goTop();
    if (QLabel* label = notice("lbtemrecado")) {
        label->setVisible(!recado.eof());
    }
}

void showMessagesNotice(bool shown) {
    if (!forms::windowExists(kMainWindow)) {
        return;
    }
    if (QLabel* label = notice("lbtemrecado")) {
        label->setVisible(shown);
    }
}

void WN_BUSCAAGENDA() {
    if (!forms::windowExists(kMainWindow)) {
        return;
    }
    store::WorkArea& agendar = store::workspace().get("agendar");
    // Both are read before the seek moves the table.
    const bool wasAtEnd = agendar.eof();
    const store::RecNo remembered = agendar.recNo();

    const std::string today = platform::clock().today().toString(QStringLiteral("yyyyMMdd")).toStdString();
    int open = 0;
    if (agendar.seek(today)) {
        // The walk stops at the first other date, so the table's order must keep a day's records
        // together. Three records today with situacao 1, 2, 1 give a count of 2.
        while (!agendar.eof() && agendar.getD("data") == today) {
            if (agendar.getN("situacao") == 1) {
                ++open;
            }
            agendar.skip(1);
        }
    }
    if (QLabel* label = notice("lbtemagenda")) {
        if (open == 1) {
            label->setText(QStringLiteral("Existe 1 Agendamento"));
        } else if (open > 1) {
            label->setText(QStringLiteral("Existem %1 Agendamentos").arg(open));
        }
        // With none open the old text stays on the label, which does not matter while it is
        // hidden.
        label->setVisible(open > 0);
    }

    // Back where it stood; the end of the table stays the end, also when others have appended.
    if (wasAtEnd) {
        agendar.goBottom();
        agendar.skip(1);
    } else {
        agendar.goTo(remembered);
    }
}

}  // namespace shell
