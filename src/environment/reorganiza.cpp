/*
 * Shows the window that reorganizes the data files and runs the work behind its button.
 * WN_REORGANIZA builds the window and runs it; its two buttons call WN_FECHAREORGANIZA, which only
 * releases it, or WN_PROCORGANIZA, which closes the open tables, handles the listed tables one
 * after another and then ends the program.
 */
#include "environment/reorganiza.h"

#include <QCheckBox>
#include <QFont>
#include <QIcon>

#include "environment/reorganize_tables.h"
#include "forms/busy.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/modal_window.h"
#include "forms/release_all.h"
#include "forms/tool_bar.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "store/workspace.h"

namespace environment {

namespace {

const QString kWindow = QStringLiteral("janelareorganiza");
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 45;

// The action is a plain function pointer captured by value, so the button's handler holds nothing
// that could go out of scope.
void addButton(forms::ToolBar* bar, const char* name, const QString& caption, const char* bitmap,
               void (*action)()) {
    forms::ToolButton* button = bar->addButton(
        QString::fromLatin1(name), caption, QIcon(QString::fromLatin1(bitmap)), [action] { action(); }, true);
    button->setFont(QFont(QStringLiteral("Arial"), 10));
    button->setFixedSize(kButtonWidth, kButtonHeight);
}

void build(QDialog* w) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barrareorganiza"));
    addButton(bar, "botaosaida", QStringLiteral("&Retorna"), ":/BMPRETORNA", WN_FECHAREORGANIZA);
    addButton(bar, "botaoreorga", QStringLiteral("Reorganiza"), ":/BMPAGENDA", WN_PROCORGANIZA);
    const int barHeight = bar->height();
    // Placed against the bottom edge from the bar's own height: in a window 300 high, a bar of 50
    // would start at 250.
    bar->setGeometry(0, w->height() - barHeight, w->width(), barHeight);

    auto* pack = new QCheckBox(QStringLiteral("Compacta os arquivos"), w);
    pack->setObjectName(QStringLiteral("chreorganiza"));
    pack->setFont(QFont(QStringLiteral("Arial"), 10));
    pack->setLayoutDirection(Qt::RightToLeft);  // the caption at the left of the box
    pack->setChecked(false);
    pack->setGeometry(10, 30, 140, 20);
    // The caption may need more room than the box was given with this font.
    if (pack->sizeHint().width() > pack->width()) {
        pack->resize(pack->sizeHint().width(), pack->height());
    }
}

QString missingText(const char* name) {
    return QStringLiteral("O Arquivo \"%1\" não foi encontrado.").arg(QString::fromLatin1(name));
}

QString inUseText(const char* name) {
    return QStringLiteral(
               "Não foi possível abrir o arquivo \"%1\". Verifique se o Programa Korvine não está em uso.")
        .arg(QString::fromLatin1(name));
}

}  // namespace

void WN_REORGANIZA() {
    if (QWidget* open = forms::findWindow(kWindow)) {
        forms::bringToFront(open);
        return;
    }
    auto* w = new forms::ModalWindow(false, forms::mainWindow());
    // Must come before build, which places the bar by the window's width and height.
    forms::prepareModalWindow(w, kWindow, QStringLiteral("Reorganização dos Arquivos"), 600, 300, false);
    build(w);
    forms::runModalWindow(w);
}

void WN_FECHAREORGANIZA() {
    // Does nothing when the window is no longer registered.
    if (QWidget* w = forms::findWindow(kWindow)) {
        forms::releaseWindow(w);
    }
}

void WN_PROCORGANIZA() {
    if (!forms::windowExists(kWindow)) {
        return;
    }
    // The program's own work areas are closed before the files are reworked. The normal session is
    // over from here on, which is why the procedure finishes by releasing the windows.
    store::workspace().closeAll();
    C_BASE = C_DADOS;
    const auto* box = forms::control<QCheckBox>(kWindow, QStringLiteral("chreorganiza"));
    // Read once before the loop, so a click while messages are pumped cannot change the mode
    // between tables. If the box is not found, the files are not packed.
    const bool pack = box != nullptr && box->isChecked();
    for (const ReorganizedTable& table : reorganizedTables()) {
        // Declared outside the inner block so that the result outlives the wait and can be
        // reported after it.
        ReorganizeOutcome outcome = ReorganizeOutcome::Done;
        {
            // Each table under a wait of its own, so that its box opens after the wait.
            const forms::BusyWindows busy;
            // Declared after busy and therefore destroyed before it. The callback holds a
            // reference to this pump, which stays alive for the whole call to reorganizeTable.
            forms::MessagePump pump;
            pump.run();
            outcome = reorganizeTable(table.alias, pack, [&pump] { pump.tick(); });
        }
        // A table that is missing or in use gets its message and the loop goes on, so one such
        // table does not keep the rest from being processed.
        switch (outcome) {
            case ReorganizeOutcome::Missing:
                funcoes::ERRO(missingText(table.messageName));
                break;
            case ReorganizeOutcome::InUse:
                funcoes::ERRO(inUseText(table.messageName));
                break;
            case ReorganizeOutcome::Done:
                break;
        }
    }
    funcoes::ERRO(QStringLiteral("Reorganização dos arquivos concluída. O Sistema será finalizado."));
    // Work areas are closed once more after the message and before the windows are released.
    store::workspace().closeAll();
    forms::releaseAllWindows();
}

}  // namespace environment
